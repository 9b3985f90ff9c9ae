#pragma once

#include <QString>

class QFileDevice;

namespace text {

/// Why a file could not be read or written, in the operator's words and the interface's
/// language (context "Platform"): a folder where a file was expected, a file that does not exist,
/// no permission, a full disk. The system's own text otherwise.
QString fileProblem(const QFileDevice& file);

} // namespace text
