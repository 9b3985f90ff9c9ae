/*
 * Tests ini::IniFile, which reads and writes named values in sections of an INI file, each write
 * reaching the disk at once. The tests pin the written format byte for byte: LF line ends,
 * comments, blank lines and order kept, new keys appended to their section and new sections at the
 * end. Section and key names match in any case, missing files or values read as the default, and
 * writing a value already stored leaves the file untouched.
 */
#include "platform/ini/IniFile.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::readFile;
using testing_support::writeFile;

TEST(IniFile, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    QTemporaryDir dir;
    // The file does not exist yet, so every read gives its default.
    ini::IniFile f(dir.path() + QStringLiteral("/AP001.INI"));
    EXPECT_EQ(f.readString(QStringLiteral("DataBase"), QStringLiteral("PathDataBase"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(f.readBool(QStringLiteral("CadastroDeFuncao"), QStringLiteral("GerarCodigoAuto"), true));
    EXPECT_EQ(f.readInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), 1046), 1046);
    f.writeString(QStringLiteral("DataBase"), QStringLiteral("PathDataBase"), QStringLiteral("/a/b.gdb"));
    // The first write creates the file with just that section and key.
    EXPECT_EQ(readFile(f.path()), QByteArray("[DataBase]\nPathDataBase=/a/b.gdb\n"));
}

TEST(IniFile, NamesIgnoreCaseAndWritesKeepTheRestOfTheFile)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir.path() + QStringLiteral("/k.ini"),
                                   "; comment\n[Novidade]\nVersao=1.0\r\n\n[Idioma]\nUltimo=1033\n");
    ini::IniFile f(path);
    EXPECT_EQ(f.readString(QStringLiteral("NOVIDADE"), QStringLiteral("versao"), QString()), QStringLiteral("1.0"));
    f.writeString(QStringLiteral("novidade"), QStringLiteral("VERSAO"), QStringLiteral("2.0"));
    // A new key goes at the end of its section, before the blank line; true is written as 1.
    f.writeBool(QStringLiteral("Novidade"), QStringLiteral("cbExibMsg"), true);
    // A new section is appended after a blank line.
    f.writeInteger(QStringLiteral("Outra"), QStringLiteral("N"), 5);
    EXPECT_EQ(readFile(path), QByteArray("; comment\n[Novidade]\nVersao=2.0\ncbExibMsg=1\n\n[Idioma]\nUltimo=1033\n\n[Outra]\nN=5\n"));
}

TEST(IniFile, WritesReachTheDiskAtOnceAndOtherObjectsSeeThem)
{
    QTemporaryDir dir;
    ini::IniFile a(dir.path() + QStringLiteral("/s.ini"));
    // Two objects on one path: each sees the other's writes on its next read.
    ini::IniFile b(a.path());
    a.writeString(QStringLiteral("Database"), QStringLiteral("ArqConv1"), QStringLiteral("conv1.sql"));
    EXPECT_EQ(b.readString(QStringLiteral("Database"), QStringLiteral("ArqConv1"), QString()), QStringLiteral("conv1.sql"));
    b.writeString(QStringLiteral("Database"), QStringLiteral("ArqConv1"), QString());
    // An empty stored value reads as empty, not as the default, and the key still exists.
    EXPECT_EQ(a.readString(QStringLiteral("Database"), QStringLiteral("ArqConv1"), QStringLiteral("dflt")), QString());
    EXPECT_TRUE(a.valueExists(QStringLiteral("Database"), QStringLiteral("arqconv1")));
}

TEST(IniFile, WritingTheValueAlreadyStoredLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir.path() + QStringLiteral("/u.ini"), "[Idioma]\nUltimo=1046\n[Novidade]\nVersao=1.0\n");
    // The file's inode tells a replaced file from an untouched one.
    const auto inode = [&] {
        struct stat st {};
        ::stat(path.toLocal8Bit().constData(), &st);
        return st.st_ino;
    };
    // A write replaces the file through a new one (a new inode): an unchanged value must not.
    const auto before = inode();
    ini::IniFile f(path);
    f.writeInteger(QStringLiteral("idioma"), QStringLiteral("ULTIMO"), 1046);
    f.writeString(QStringLiteral("Novidade"), QStringLiteral("Versao"), QStringLiteral("1.0 "));  // read back as "1.0"
    EXPECT_EQ(inode(), before);
    f.writeString(QStringLiteral("Novidade"), QStringLiteral("Versao"), QStringLiteral("1.01"));
    // A real change replaces the file.
    EXPECT_NE(inode(), before);
    f.writeInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), 1033);
    // The stored keys keep their own case although they were written in another.
    EXPECT_EQ(readFile(path), QByteArray("[Idioma]\nUltimo=1033\n[Novidade]\nVersao=1.01\n"));
}

TEST(IniFile, BooleansAndIntegersReadAsNumbers)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir.path() + QStringLiteral("/b.ini"), "[S]\nZero=0\nTwo=2\nText=abc\nHex=0x10\n");
    ini::IniFile f(path);
    EXPECT_FALSE(f.readBool(QStringLiteral("S"), QStringLiteral("Zero"), true));
    // Any nonzero number reads as true.
    EXPECT_TRUE(f.readBool(QStringLiteral("S"), QStringLiteral("Two"), false));
    EXPECT_TRUE(f.readBool(QStringLiteral("S"), QStringLiteral("Text"), true)); // not a number: the default
    EXPECT_EQ(f.readInteger(QStringLiteral("S"), QStringLiteral("Text"), 110), 110);
    // A 0x prefix is read as hexadecimal: 0x10 gives 16.
    EXPECT_EQ(f.readInteger(QStringLiteral("S"), QStringLiteral("Hex"), 0), 16);
}
