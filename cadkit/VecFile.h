#pragma once

#include "cadkit/DrawingSource.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <stdexcept>

// The kit's own drawing format (".vec"), described in cadkit/VEC_FORMAT.md.
namespace cadkit {

class Document;

class VecFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void writeVec(const Document& doc, std::ostream& out, const WriteProgress& progress = {});
// Replaces the content and styles of `doc` with what the stream holds; throws VecFormatError naming
// the line that does not read.
void readVec(std::istream& in, Document& doc);

// Writes the file atomically; an empty text on success, else the reason (UTF-8).
std::string writeVecFile(const Document& doc, const std::filesystem::path& path, const WriteProgress& progress = {});

} // namespace cadkit
