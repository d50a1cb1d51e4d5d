// What a row that edits the score checks once its timed part is over: how
// many smart shapes the document holds, a digest that tells whether undoing
// gave the document back, and whether a shape and its marks disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qdbench {

// The smart shapes of the document.
size_t ShapeCount();

// Every record and the cells of every staff, entry numbers included.
uint64_t DocumentDigest();

// What the run left wrong; empty when nothing is.
std::string ShapeFault();

}  // namespace qdbench
