// Puts the decoder and the text scans on the best path this processor has before any test
// runs, as the library's start does, for a suite that checks what runs there.
#include "queldora/startup.h"

namespace {

const bool kChosen = (queldora::choose_decode_path(""), true);

}  // namespace
