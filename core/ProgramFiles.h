#pragma once

#include <QString>

#include <memory>

class MessageService;
namespace ini {
class IniFile;
}

/// Folder of the running program, ending with the path separator.
QString AppDir();

/// The version stamped into a program file at build time ("1.0.0.0"); the running program when
/// the name is empty. A file without a stamp gives an empty text.
QString GetFileVersion(const QString& fileName = QString());

/// Opens an existing INI file. When it does not exist (or cannot be opened) and messages are
/// wanted, tells the operator so; returns null then.
std::unique_ptr<ini::IniFile> OpenIniFile(const QString& path, bool showMessages, MessageService* messages);

/// Appends one line to a text file, creating it when needed. Failures are ignored.
void AppendLogLine(const QString& fileName, const QString& line);
