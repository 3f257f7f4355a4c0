// Puts the decoder and the text scans on the best path this processor has before any test
// runs, as the library's start does, for a suite that checks what runs there.
#include "decode/decode_paths.h"

namespace {

const bool kChosen = (queldora::decode_path_select(""), true);

}  // namespace
