#pragma once
// The same operations over platform paths. On POSIX a platform path is the same
// byte string as an OsPath, so these are the OsPath operations themselves, with
// the same behaviour and error locations. Temporary files are not offered here.
#include "brask/os_path.hpp"

#pragma GCC visibility push(default)
namespace brask::platform_path {

using brask::appendFile;
using brask::appendFilePrime;
using brask::openBinaryFile;
using brask::openExistingFile;
using brask::openExistingFileWithCloseOnExec;
using brask::openFile;
using brask::openFileWithCloseOnExec;
using brask::readFile;
using brask::readFilePrime;
using brask::withBinaryFile;
using brask::withBinaryFilePrime;
using brask::withFile;
using brask::withFilePrime;
using brask::writeFile;
using brask::writeFilePrime;

// The support operations.
using brask::addFilePathToIOError;
using brask::any_;
using brask::augmentError;
using brask::withOpenFilePrime;

}  // namespace brask::platform_path
#pragma GCC visibility pop
