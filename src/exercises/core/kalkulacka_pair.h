#pragma once
// The two "Kalkulačka" buttons of the chained sums: exactly one shows, and it jumps to the other
// page as soon as the pointer reaches it. Clicks do nothing.

namespace kv::exercises {

class KalkulackaPair {
public:
    enum class Page { Left, Right }; // the left-page and the right-page button

    // After each load the right-page button shows.
    Page visible() const { return visible_; }

    // The pointer moved over the button of `page`: that one hides, its twin shows.
    void pointerOver(Page page);

private:
    Page visible_ = Page::Right;
};

} // namespace kv::exercises
