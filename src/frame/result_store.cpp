/*
 * Returns the single ResultStore, a function-local static built on first call and shared by all
 * callers.
 */
#include "result_store.h"

namespace kv {

ResultStore& results()
{
    static ResultStore store;
    return store;
}

} // namespace kv
