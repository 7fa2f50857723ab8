/*
 * Hands the key ring to homeHandler and returns its handler.
 */
#include "home.h"

#include "explorer.h"

namespace zv::front {

http::Handler HomeHandler(const KeyRing& keys) { return homeHandler(keys); }

}  // namespace zv::front
