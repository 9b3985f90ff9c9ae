/*
 * Checks the program-file helpers: AppDir, GetFileVersion finding a version stamp inside a file's
 * bytes, OpenIniFile's null result and optional message for a missing or unreadable file, and
 * AppendLogLine.
 */
#include "core/ProgramFiles.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::RecordingMessages;
using testing_support::writeFile;

TEST(AppDirTest, IsTheProgramsFolderWithATrailingSeparator)
{
    const QString dir = AppDir();
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QDir(dir).exists());
}

TEST(GetFileVersionTest, ReadsTheVersionStampedIntoTheProgram)
{
    // KORVANE_EXECUTABLE and KORVANE_VERSION are macros; the stamp read from that program must
    // equal the version text exactly.
    EXPECT_EQ(GetFileVersion(QStringLiteral(KORVANE_EXECUTABLE)), QStringLiteral(KORVANE_VERSION));
}

TEST(GetFileVersionTest, FilesWithoutAStampGiveAnEmptyText)
{
    QTemporaryDir dir;
    // A text file, an empty file and a path that does not exist all give an empty text rather than
    // an error.
    EXPECT_EQ(GetFileVersion(writeFile(dir.path() + QStringLiteral("/plain.txt"), "no version here")), QString());
    EXPECT_EQ(GetFileVersion(writeFile(dir.path() + QStringLiteral("/empty"), "")), QString());
    EXPECT_EQ(GetFileVersion(dir.path() + QStringLiteral("/missing")), QString());
    EXPECT_EQ(GetFileVersion(), QString()); // this test program carries no stamp
}

TEST(GetFileVersionTest, ReadsAStampAnywhereInAFile)
{
    QTemporaryDir dir;
    QByteArray bytes(5000, 'x');
    // Assembled at run time: as one literal it would stamp this test program itself.
    bytes += QByteArray("\x7f" "KRV") + QByteArray("FILEVERSION\x01") + QByteArray("2.3.4.5\x02");
    bytes += QByteArray(100, '\0');
    // The 5000 filler bytes before the stamp and 100 zero bytes after it show the stamp need not
    // sit at either end of the file.
    EXPECT_EQ(GetFileVersion(writeFile(dir.path() + QStringLiteral("/prog"), bytes)), QStringLiteral("2.3.4.5"));
}

TEST(OpenIniFileTest, MissingFileIsReportedOnlyWhenAsked)
{
    QTemporaryDir dir;
    RecordingMessages messages;
    const QString path = dir.path() + QStringLiteral("/AP001.ini");
    // With the report flag false a missing file gives null and no message; with it true it gives
    // null plus one message naming the path.
    EXPECT_EQ(OpenIniFile(path, false, &messages), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(OpenIniFile(path, true, &messages), nullptr);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Não foi possível localizar o arquivo ") + path + QLatin1Char('.')});

    // Once the file exists the same call succeeds, and the stored 1033 is read instead of the
    // default 1046.
    writeFile(path, "[Idioma]\nUltimo=1033\n");
    auto ini = OpenIniFile(path, true, &messages);
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->readInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), 1046), 1033);
}

TEST(OpenIniFileTest, UnreadableFileIsReported)
{
    QTemporaryDir dir;
    RecordingMessages messages;
    // A folder of that name exists but cannot be opened as a file.
    const QString path = dir.path() + QStringLiteral("/AP001.ini");
    QDir().mkpath(path);
    // Unlike a missing file, this gives the open-error message, so the two failures are told
    // apart.
    EXPECT_EQ(OpenIniFile(path, true, &messages), nullptr);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Erro ao tentar abrir arquivo ") + path + QLatin1Char('.')});
}

TEST(AppendLogLineTest, CreatesThenAppendsAndNeverThrows)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Korvane_updateBD.log");
    AppendLogLine(path, QStringLiteral("primeira"));
    AppendLogLine(path, QStringLiteral("segunda -> erro"));
    EXPECT_EQ(readFile(path), QByteArray("primeira\nsegunda -> erro\n"));
    AppendLogLine(dir.path() + QStringLiteral("/no/such/folder/x.log"), QStringLiteral("lost")); // dropped quietly
}
