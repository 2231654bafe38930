/*
 * One function-local store, made on first use and shared for the whole run.
 */
#include "frame/core/result_store.h"

namespace kv::frame {

ResultStore& results()
{
    static ResultStore store;
    return store;
}

} // namespace kv::frame
