// File names as the bytes the system uses, carried in a QString without loss: bytes that are not
// UTF-8 travel as the lone surrogates U+DC80..U+DCFF and turn back into the same bytes on the way out.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// The name for the window and its pages; valid UTF-8 reads as itself.
QString FileNameFromBytes(std::string_view ABytes);
// The bytes to hand to the file layer: FileNameFromBytes undone exactly, UTF-8 for the rest.
std::string FileNameToBytes(const QString& AName);
