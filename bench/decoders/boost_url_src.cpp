// Boost.URL's compiled part, built into the Windows benchmark: Debian ships it for mingw-w64
// only as headers.
#include <boost/url/src.hpp>
