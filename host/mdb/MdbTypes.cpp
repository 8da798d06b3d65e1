// The constructors of the library's exceptions.

#include "MdbTypes.h"

namespace mdb {

Exception::Exception(const std::string& text)
    : EQuintelException(text)
{}

Conflict::Conflict(const std::string& text)
    : Exception(text)
{}

} // namespace mdb
