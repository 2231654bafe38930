/*
 * Provides the shared fixture for the exercise-window tests. Each test starts from a registry
 * holding the exercise forms plus recording forms for the clock and the menu, with an empty result
 * store and journal, and every known form is torn down again afterwards. Helpers open a window and
 * keep it in `form`, type answers with real key events, and work out a row's expected answer from
 * the labels it shows. For the chained and bracketed sums, that answer comes from a small
 * left-to-right parser.
 */
#include "six_forms_support.h"

#include "exercises/forms/register.h"
#include "frame/core/result_store.h"
#include "platform/form_names.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <stdexcept>

namespace six {

void FormsTest::freshRegistry()
{
    kv::forms().reset();
    kv::exercises::registerForms();
    // Hodiny and Uvod are recording forms, so loading, unloading or destroying them leaves journal
    // entries that tests count.
    kv::test::addRecordingForm(kv::form::Hodiny);
    kv::test::addRecordingForm(kv::form::Uvod);
}

void FormsTest::SetUp()
{
    freshRegistry();
    kv::frame::results() = {};
    kv::test::formJournal().clear();
}

void FormsTest::TearDown()
{
    // Every known window is released, then collected, before the registry is reset.
    for (const char* name : {kv::form::Hadanka, kv::form::Nasobilka, kv::form::Mala, kv::form::Velka, kv::form::Velkecisla,
                             kv::form::Zatvorky, kv::form::Hodiny, kv::form::Uvod})
        kv::forms().release(name);
    kv::forms().collectReleased();
    kv::forms().reset();
}

kv::exercises::ExerciseForm* FormsTest::open(const std::string& name)
{
    kv::forms().show(name);
    // show loads the window; the instance is then fetched as an ExerciseForm and kept in `form`,
    // which the other helpers read.
    form = kv::forms().get<kv::exercises::ExerciseForm>(name);
    EXPECT_NE(form, nullptr) << name;
    if (form) {
        EXPECT_TRUE(form->isLoaded()) << name;
    }
    return form;
}

QLabel* FormsTest::labelNamed(const QString& name) const { return child<QLabel>(name); }

void FormsTest::answer(int k, const QString& typed)
{
    QLineEdit* box = form->answerBox(k);
    QTest::keyClicks(box, typed);
    // Enter in the box submits the typed text.
    QTest::keyClick(box, Qt::Key_Return);
}

namespace {
// Returns -1 for a missing label; text that is not a number reads as 0.
long number(const QLabel* l) { return l ? l->text().toLong() : -1; }
} // namespace

long FormsTest::shownAnswer(int k) const
{
    const std::string name = form->name();
    if (name == "Velkecisla" || name == "Zatvorky")
        return evaluate(form->label(4 * k - 3)->text().toStdString());
    if (name == "Hadanka") {
        // The box stands in for one operand: work it back from the right-hand side.
        const long sum = number(form->sumLabel(k));
        // If the first operand is shown, the box holds first - sum under a minus and sum - first
        // otherwise. If not, the box is the first operand: sum + second or sum - second. For
        // example, box - 2 = 5 gives 7.
        const bool minus = form->label(4 * k - 2)->text() == " - ";
        if (QLabel* first = form->label(4 * k - 3))
            return minus ? number(first) - sum : sum - number(first);
        const long second = number(form->label(4 * k - 1));
        return minus ? sum + second : sum - second;
    }
    // The operands sit in labels 4k-3 and 4k-1 with the operator between them. Any operator text
    // other than " x " or " - " is taken as a sum.
    const long a = number(form->label(4 * k - 3));
    const long b = number(form->label(4 * k - 1));
    const QString op = form->label(4 * k - 2)->text();
    if (op == " x ")
        return a * b;
    return op == " - " ? a - b : a + b;
}

void FormsTest::answerRoundRight()
{
    for (int k = 1; k <= kv::exercises::kRows; ++k) {
        const long expected = shownAnswer(k);
        EXPECT_EQ(double(expected), form->rules().problem(k).result) << form->name() << " row " << k;
        answer(k, QString::number(expected));
    }
}

namespace {
// Parses numbers, plus, minus and bracketed sums from left to right. All operators share one
// level, so 12 - 7 - 3 is read as (12 - 7) - 3 = 2.
struct Parser {
    const std::string& s;
    std::size_t i = 0;
    void blanks()
    {
        while (i < s.size() && s[i] == ' ')
            ++i;
    }
    long term()
    {
        blanks();
        if (i < s.size() && s[i] == '(') {
            ++i;
            const long v = sum();
            blanks();
            if (i >= s.size() || s[i] != ')')
                throw std::invalid_argument(s);
            ++i;
            return v;
        }
        std::size_t start = i;
        // The char is cast to unsigned char because isdigit accepts only unsigned char values or
        // EOF.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (start == i)
            throw std::invalid_argument(s);
        // A digit run too long for a long makes stol throw out_of_range.
        return std::stol(s.substr(start, i - start));
    }
    long sum()
    {
        long v = term();
        for (;;) {
            blanks();
            if (i >= s.size() || (s[i] != '+' && s[i] != '-'))
                return v;
            const char op = s[i++];
            const long t = term();
            v = op == '+' ? v + t : v - t;
        }
    }
};
} // namespace

long evaluate(const std::string& text)
{
    Parser p{text};
    const long v = p.sum();
    // Text left over after the sum, such as an unmatched closing bracket, also throws. A full
    // parse of "12 -  7 -  3 + 5+2" gives 9.
    if (p.i != text.size())
        throw std::invalid_argument(text);
    return v;
}

} // namespace six
