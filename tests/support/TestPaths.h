#pragma once

#include <QString>

// Folders of this checkout and build, compiled into one small library so that no other test
// object carries an absolute path (objects then stay shared between clones in the compiler cache).
namespace TarelBarcode::Testing {

// tests/data of the source tree, without a trailing slash.
QString TestDataFolder();

// build/artefacts: screenshots and pictures the tests keep.
QString ArtefactsFolder();

}  // namespace TarelBarcode::Testing
