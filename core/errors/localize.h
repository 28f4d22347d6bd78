#pragma once

#include "text/String.h"

namespace ovra {

// The text that users see for a message key ("ovra.CFileNotFoundError.Desc"): the text
// set for the key, else the caller's English default. Keys are compared exactly. Callers
// fill the placeholders of the result themselves.
//
//   String text = localize(String("ovra.CNoSuchObjectError.desc"), String("No such object."));
String localize(const String& key, const String& defaultText);

}  // namespace ovra
