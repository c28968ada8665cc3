#pragma once
// The control bar's help text: a tag document with one "HELP" block per language.
#include "tools/make-sample/sample/ini_text.h"

namespace sample {

TextFile helpText();  // name relative to "system/locales/showroom/"

}  // namespace sample
