#pragma once

#include "platform/services/MessageService.h"
#include "platform/db/Connection.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

/// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace testing_support {

/// A fresh embedded database for one test: a copy of a template prepared once per test program
/// (creating a database costs a few hundred milliseconds, copying the file a few).
class TestDatabase {
public:
    /// `demoCandidates` > 0 fills the template with demo data of that many candidates.
    explicit TestDatabase(int demoCandidates = 0);
    ~TestDatabase();

    const QString& path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    /// A connection to the copy (opened on first use).
    db::Connection& connection() { return *m_connection; }

    /// The value of the first column of the first row of a query (null when no row).
    QVariant scalar(const QString& sql);
    /// Runs one statement in a transaction of its own, committed.
    void exec(const QString& sql);

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_connection;
};

/// Records every message instead of showing it.
class RecordingMessages final : public MessageService {
public:
    void showMessage(const QString& text) override { shown << text; }
    QStringList shown;
};

QString writeFile(const QString& path, const QByteArray& content);
/// AP001.INI of a program folder (ending with a separator) naming the database to use.
void writeProgramIni(const QString& appDir, const QString& databaseName);
QByteArray readFile(const QString& path);

} // namespace testing_support
