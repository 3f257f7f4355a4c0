// Puts the text scans on the plain ones before any test runs, for a suite that checks those.
#include "host/host_text.h"

namespace {

const bool kPlain = [] {
    queldora::use_text_scans(queldora::TextScans::plain);
    return true;
}();

}  // namespace
