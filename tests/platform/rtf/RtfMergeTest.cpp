// The template language as a table of cases, and the merge component's events, files and
// safety. Datasets are in-memory tables: the language needs no database.

#include "platform/db/MemTable.h"
#include "platform/rtf/ResultFile.h"
#include "platform/rtf/RtfMerge.h"
#include "platform/rtf/RtfText.h"
#include "platform/rtf/RtfTokens.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rtf;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// A document the way word processors begin one.
QByteArray document(const QByteArray& body)
{
    // The body is followed by \par and the closing brace, so the visible text of every merged
    // document ends with one line break, which the tests add to their expected text.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
           "{\\*\\generator Test;}\\pard\\plain\\f0 " + body + "\\par}";
}

// What a reader shows: the visible characters, breaks as new lines.
QString visibleText(const QByteArray& rtf)
{
    // Keeps only tokens marked visible with a character; control words, font and colour tables and
    // other non-visible parts leave nothing.
    QString s;
    for (const Token& t : tokenize(rtf))
        if (t.visible && t.ch != 0)
            s += QString::fromUcs4(&t.ch, 1);
    return s;
}

// Returns the nesting depth left at the end: 0 when every group that opens also closes, and -1 as
// soon as a group closes with none open.
int depthAfter(const QByteArray& rtf)
{
    int depth = 0;
    for (const Token& t : tokenize(rtf)) {
        depth += t.kind == Token::Kind::GroupOpen ? 1 : t.kind == Token::Kind::GroupClose ? -1 : 0;
        if (depth < 0)
            return -1;
    }
    return depth;
}

class Data {
public:
    Data()
    {
        // Dataset A has three rows; Bruno's date and salary are null.
        a.addField(QStringLiteral("DWCANDIDATO"), db::FieldType::Integer);
        a.addField(QStringLiteral("SNOME"), db::FieldType::String, 50);
        a.addField(QStringLiteral("DTDATANASC"), db::FieldType::Date);
        a.addField(QStringLiteral("FSALARIO"), db::FieldType::Float);
        a.addField(QStringLiteral("BATIVO"), db::FieldType::Boolean);
        a.addField(QStringLiteral("SFUMANTE"), db::FieldType::String, 1);
        a.createDataSet();
        a.appendRecord({1, QStringLiteral("Ana"), QDate(1980, 5, 10), 1234.5, true, QStringLiteral("N")});
        a.appendRecord({2, QStringLiteral("Bruno"), QVariant(), QVariant(), false, QStringLiteral("S")});
        a.appendRecord({3, QStringLiteral("Clara"), QDate(1990, 1, 2), 10.0, false, QStringLiteral("N")});
        // Markers outside a SCAN read the current row, so A starts on Ana and C on Acme.
        a.first();
        c.addField(QStringLiteral("SNOMEEMPRESA"), db::FieldType::String, 50);
        c.createDataSet();
        c.appendRecord({QStringLiteral("Acme")});
        c.appendRecord({QStringLiteral("Beta")});
        c.first();
        // D has a column but no rows, for the cases where a dataset is empty.
        d.addField(QStringLiteral("SENTIDADE"), db::FieldType::String, 50);
        d.createDataSet();
    }
    // A dataset's letter follows its position: A first, B second, C third, D fourth. The second
    // slot is null.
    QList<db::DataSet*> sets() { return {&a, nullptr, &c, &d}; }
    db::MemTable a, c, d;
};

struct Case {
    const char* name;
    QByteArray body;
    QString expected;
};

class Language : public ::testing::TestWithParam<Case> {};

TEST_P(Language, MergesAsTheTemplateSays)
{
    Data data;
    RtfMerge merge;
    // Stored as "cidade" but written as VAR:CIDADE in the template, so variable names must match
    // in any case.
    merge.variables().insert(QStringLiteral("cidade"), QStringLiteral("Recife"));
    // A fixed clock makes VAR:DATE give the same text each run.
    merge.clock = [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30)); };
    const QByteArray out = merge.merge(document(GetParam().body), data.sets());
    EXPECT_EQ(visibleText(out), GetParam().expected + QStringLiteral("\n"));
    // Every case, including those that drop text across groups, must leave the groups balanced.
    EXPECT_EQ(depthAfter(out), 0) << out.toStdString();
}

const Case kCases[] = {
    {"Field", "Nome: \\'abA:SNOME\\'bb.", QStringLiteral("Nome: Ana.")},
    {"DotForColon", "\\'abA.SNOME\\'bb", QStringLiteral("Ana")},
    {"AngleBrackets", "<<a:snome>>", QStringLiteral("Ana")},
    {"UnicodeGuillemets", "\\u171\\'abA:SNOME\\u187\\'bb", QStringLiteral("Ana")},
    {"DateDefault", "\\'abA:DTDATANASC\\'bb", QStringLiteral("10/05/1980")},
    {"DatePicture", "\\'abA:DTDATANASC|mm/yyyy\\'bb", QStringLiteral("05/1980")},
    {"NumberDefault", "\\'abA:FSALARIO\\'bb", QStringLiteral("1234.50")},
    {"NumberPicture", "\\'abA:FSALARIO|#,##0.0\\'bb", QStringLiteral("1,234.5")},
    {"BooleanDefault", "\\'abA:BATIVO\\'bb", QStringLiteral("True")},
    {"BooleanPair", "\\'abA:BATIVO|Sim/N\\'e3o\\'bb", QStringLiteral("Sim")},
    {"Upper", "\\'abA:SNOME|upper\\'bb", QStringLiteral("ANA")},
    {"Variable", "\\'abVAR:CIDADE\\'bb, \\'abVAR:DATE\\'bb", QStringLiteral("Recife, 13/12/2026")},
    {"EmptyDatasetPrintsNothing", "[\\'abD:SENTIDADE\\'bb]", QStringLiteral("[]")},
    {"Scan", "\\'abSCAN C\\'bb[\\'abC:SNOMEEMPRESA\\'bb]\\'abENDSCAN\\'bb", QStringLiteral("[Acme][Beta]")},
    {"NestedScan", "\\'abSCAN A\\'bb\\'abA:SNOME\\'bb(\\'abSCAN C\\'bb\\'abC:SNOMEEMPRESA\\'bb \\'abENDSCAN C\\'bb)\\'abENDSCAN\\'bb",
     QStringLiteral("Ana(Acme Beta )Bruno(Acme Beta )Clara(Acme Beta )")},
    {"ScanOfEmptyDataset", "x\\'abSCAN D\\'bb[\\'abD:SENTIDADE\\'bb]\\'abENDSCAN\\'bb", QStringLiteral("x")},
    {"BlockMarkersTakeTheirParagraph", "\\'abSCAN C\\'bb\\par \\'abC:SNOMEEMPRESA\\'bb\\par \\'abENDSCAN\\'bb\\par fim",
     QStringLiteral("Acme\nBeta\nfim")},
    {"IfElse", "\\'abIF A:SNOME = \"Ana\"\\'bbsim\\'abELSE\\'bbn\\'e3o\\'abENDIF\\'bb", QStringLiteral("sim")},
    {"IfSmartQuotesCaseInsensitive", "\\'abIF A:SNOME = \\ldblquote ANA\\rdblquote \\'bbsim\\'abENDIF\\'bb", QStringLiteral("sim")},
    {"IfNot", "\\'abIF NOT A:SFUMANTE = \"S\"\\'bbn\\'e3o fuma\\'abENDIF\\'bb", QStringLiteral("não fuma")},
    {"IfNumber", "\\'abIF A:FSALARIO > 1000\\'bbalto\\'abELSE\\'bbbaixo\\'abENDIF\\'bb", QStringLiteral("alto")},
    {"IfDate", "\\'abIF A:DTDATANASC < \"01/01/1985\"\\'bbantes\\'abENDIF\\'bb", QStringLiteral("antes")},
    {"IfRows", "\\'abIF D\\'bbcursos\\'abELSE\\'bbnenhum curso\\'abENDIF\\'bb", QStringLiteral("nenhum curso")},
    {"IfValueAlone", "\\'abIF A:DTDATANASC\\'bbnasceu\\'abENDIF\\'bb", QStringLiteral("nasceu")},
    {"IfFalseKeepsGroupsBalanced", "{\\b \\'abIF A:SNOME = \"x\"\\'bb}{\\i body}{\\'abENDIF\\'bb after}", QStringLiteral(" after")},
    {"LiteralGuillemets", "\\'abcita\\'e7\\'e3o\\'bb e a << b", QStringLiteral("«citação» e a << b")},
    // A marker typed once and saved by a word processor in several runs.
    {"SplitAcrossRuns", "{\\b \\'ab}{\\i A:S}{\\ul NO}{ME\\'bb}", QStringLiteral("Ana")},
    {"SplitWordStyle",
     "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1 \\'ab}{\\*\\bkmkstart _GoBack}{\\*\\bkmkend _GoBack}"
     "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\lang1046\\insrsid2 A:SNO}{\\rtlch\\fcs1 \\af0 \\insrsid3 ME\\'bb}",
     QStringLiteral("Ana")},
    {"SplitLibreOfficeStyle", "{\\u171\\'abA:}{\\loch\\b\\loch\nSNO}{\\loch\nME\\u187\\'bb a\\u231\\'e7\\u227\\'e3o}",
     QStringLiteral("Ana ação")},
    {"SplitBlockMarkers", "{\\b \\'abSC}{AN C\\'bb}[{\\'abC:}{SNOMEEMPRESA\\'bb}]{\\'abEND}{SCAN\\'bb}", QStringLiteral("[Acme][Beta]")},
    {"ControlWordBeforeMarker", "{\\b\\'abA:SNOME\\'bb}", QStringLiteral("Ana")},
};

// The parameter's name becomes the test's name, so each case reports under its own name.
INSTANTIATE_TEST_SUITE_P(Rtf, Language, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    QByteArray body;
    const char* message;
};

class Malformed : public ::testing::TestWithParam<BadCase> {};

// The message gives the paragraph, counted from 1 at the start and raised by each \par, and the
// marker's text, and is compared exactly.
TEST_P(Malformed, FailsWithTheMessageNamingThePlace)
{
    Data data;
    RtfMerge merge;
    try {
        merge.merge(document(GetParam().body), data.sets());
        // Reached only when merge() returns without throwing.
        FAIL() << "merged";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
}

// In the cases that need data, A has SNOME and no NOPE, B is missing and H is past the datasets
// given.
const BadCase kBadCases[] = {
    {"ScanNotClosed", "x\\par \\'abSCAN C\\'bb y", "Template error in paragraph 2, «SCAN C»: the block is never closed by «ENDSCAN»"},
    {"EndScanAlone", "\\'abENDSCAN\\'bb", "Template error in paragraph 1, «ENDSCAN»: there is no «SCAN» for it to close"},
    {"ElseAlone", "a\\par b\\par \\'abELSE\\'bb", "Template error in paragraph 3, «ELSE»: there is no «IF» before it"},
    {"MarkerNotClosed", "\\'abA:SNOME\\par x", "Template error in paragraph 1, «A:SNOME: the marker is not closed with » before the end of its paragraph"},
    {"UnknownDataset", "\\'abJ:SNOME\\'bb", "Template error in paragraph 1, «J:SNOME»: there is no dataset J: the datasets are A to I"},
    {"ScanWithoutLetter", "\\'abSCAN\\'bb\\'abENDSCAN\\'bb", "Template error in paragraph 1, «SCAN»: SCAN needs one dataset letter, A to I"},
    {"IfWithoutCondition", "\\'abIF\\'bb\\'abENDIF\\'bb", "Template error in paragraph 1, «IF»: IF needs a condition, such as «IF B:SFUMANTE = \"S\"»"},
    {"BadOperator", "\\'abIF A:SNOME == \"x\"\\'bb\\'abENDIF\\'bb",
     "Template error in paragraph 1, «IF A:SNOME == \"x\"»: a condition compares two values with =, <>, <, >, <= or >="},
    {"UnclosedQuote", "\\'abIF A:SNOME = \"x\\'bb\\'abENDIF\\'bb", "Template error in paragraph 1, «IF A:SNOME = \"x»: a text in the condition has no closing quote"},
    {"CrossedBlocks", "\\'abSCAN C\\'bb\\'abIF A:SNOME\\'bb\\'abENDSCAN\\'bb\\'abENDIF\\'bb",
     "Template error in paragraph 1, «ENDSCAN»: «IF A:SNOME» of paragraph 1 must be closed by «ENDIF» first"},
    {"WrongEndScanLetter", "\\'abSCAN C\\'bb\\'abENDSCAN D\\'bb", "Template error in paragraph 1, «ENDSCAN D»: it closes «SCAN C» of paragraph 1"},
    {"UnknownFormat", "\\'abA:SNOME|xyz\\'bb", "Template error in paragraph 1, «A:SNOME|xyz»: unknown format \"xyz\""},
    {"BadColumnName", "\\'abA:S NOME\\'bb", "Template error in paragraph 1, «A:S NOME»: \"S NOME\" is not a column or variable name"},
    {"ScanAcrossLevels", "{\\b \\'abSCAN C\\'bb x}\\'abENDSCAN\\'bb",
     "Template error in paragraph 1, «SCAN C»: it and its «ENDSCAN» (paragraph 1) lie in differently nested parts of the document; "
     "put both in ordinary paragraphs of the same level"},
    {"UnknownColumn", "\\'abA:NOPE\\'bb", "Template error in paragraph 1, «A:NOPE»: dataset A has no column NOPE"},
    {"MissingDataset", "\\'abH:SNOME\\'bb", "Template error in paragraph 1, «H:SNOME»: dataset H is not part of this merge"},
    {"FormatDoesNotSuit", "\\'abA:SNOME|0.00\\'bb", "Template error in paragraph 1, «A:SNOME|0.00»: the format \"0.00\" does not apply to a text"},
    {"UnknownVariable", "\\'abVAR:NOPE\\'bb", "Template error in paragraph 1, «VAR:NOPE»: there is no variable NOPE"},
};

INSTANTIATE_TEST_SUITE_P(Rtf, Malformed, ::testing::ValuesIn(kBadCases), [](const auto& info) { return std::string(info.param.name); });

// Markers typed once in LibreOffice Writer with parts in bold or italic, saved by it as RTF.
TEST(RtfMerge, ReadsMarkersLibreOfficeSplitAcrossRuns)
{
    Data data;
    // Stands in the second slot, where sets() has nothing.
    db::MemTable b;
    b.addField(QStringLiteral("SNOME"), db::FieldType::String, 50);
    b.createDataSet();
    b.appendRecord({QStringLiteral("Ana Maria")});
    RtfMerge merge;
    // The sets are given as A, B and C in that order.
    const QByteArray out = merge.merge(readFile(QStringLiteral(KORVANE_TEST_DATA "/rtf/split-libreoffice.rtf")), {&data.a, &b, &data.c});
    EXPECT_EQ(visibleText(out), QStringLiteral("Nome: Ana e Ana Maria fim\n- Acme\n- Beta\nn\u00e3o fuma\nC\u00f3digo: 1\n"));
    EXPECT_EQ(depthAfter(out), 0);
}

TEST(RtfMerge, NotAnRtfFileIsRefused)
{
    Data data;
    RtfMerge merge;
    // Text without the RTF header is refused before any marker is read.
    EXPECT_THROW(merge.merge("plain text «A:SNOME»", data.sets()), TemplateError);
}

TEST(RtfText, ValuesAreWrittenLiterally)
{
    // Braces and backslashes are escaped; \r\n, a lone \r and a lone \n each become one \par; a
    // tab becomes \tab; the control character \x01 is dropped.
    EXPECT_EQ(escapeText(QStringLiteral("a{b}\\c\r\nd\re\nf\tg\x01h")), QByteArray("a\\{b\\}\\\\c\\par d\\par e\\par f\\tab gh"));
    EXPECT_EQ(escapeText(QStringLiteral("José 😀")), QByteArray("{\\uc1 Jos\\u233? \\u-10179?\\u-8704?}"));
}

TEST(RtfMerge, HostileValuesComeOutAsText)
{
    Data data;
    // A value holding field syntax, a marker and a path must reach the output as plain text,
    // neither run as RTF nor merged again.
    const QString hostile = QStringLiteral("{\\field{\\*\\fldinst HYPERLINK \"http://x\"}}«A:SNOME» ../x\r\nção");
    data.a.edit();
    data.a.fieldByName(QStringLiteral("SNOME")).setAsString(hostile);
    data.a.post();
    RtfMerge merge;
    const QByteArray out = merge.merge(document("[\\'abA:SNOME\\'bb]"), data.sets());
    EXPECT_EQ(visibleText(out), QStringLiteral("[{\\field{\\*\\fldinst HYPERLINK \"http://x\"}}«A:SNOME» ../x\nção]\n"));
    // The braces are escaped, so no field group opens in the output.
    EXPECT_FALSE(out.contains("{\\field"));
    EXPECT_EQ(depthAfter(out), 0);
}

TEST(RtfMerge, AVeryLongValueComesOutWhole)
{
    Data data;
    // The closing brace at the end shows that escaping still holds after 100000 characters.
    const QString longText = QString(100000, u'ç') + QStringLiteral("}fim");
    data.a.edit();
    data.a.fieldByName(QStringLiteral("SNOME")).setAsString(longText);
    data.a.post();
    RtfMerge merge;
    const QByteArray out = merge.merge(document("\\'abA:SNOME\\'bb"), data.sets());
    EXPECT_EQ(visibleText(out), longText + QStringLiteral("\n"));
    EXPECT_EQ(depthAfter(out), 0);
}

TEST(RtfMerge, EventsCarryOrdinalDatasetAndRestriction)
{
    Data data;
    RtfMerge merge;
    QStringList seen;
    // Bookmarks of the third and first rows, used to choose which rows the first SCAN walks and in
    // what order.
    const auto third = [&] { data.a.last(); return data.a.bookmark(); }();
    data.a.first();
    const auto first = data.a.bookmark();
    // SCAN blocks are numbered from 1 in document order; restrictTo makes block 1 walk Clara then
    // Ana, in the order given.
    merge.onScanBefore = [&](ScanBlock& b) {
        seen << QStringLiteral("before %1 %2").arg(b.ordinal()).arg(b.alias());
        if (b.ordinal() == 1)
            b.restrictTo({third, first});
    };
    // Called once after a block's last row, even for a block with an empty body such as SCAN C
    // here.
    merge.onScanEof = [&](ScanBlock& b) { seen << QStringLiteral("eof %1").arg(b.ordinal()); };
    merge.onScanRecord = [&](ScanBlock& b) {
        const QString col = b.alias() == u'A' ? QStringLiteral("SNOME") : QStringLiteral("SNOMEEMPRESA");
        seen << QStringLiteral("row %1 %2").arg(b.ordinal()).arg(b.dataSet()->fieldByName(col).asString());
    };
    // The merge must put A back on this row when it is done.
    data.a.next();  // on Bruno: the walk must come back here
    const QByteArray out = merge.merge(
        document("\\'abSCAN A\\'bb\\'abA:SNOME\\'bb;\\'abENDSCAN\\'bb\\'abSCAN C\\'bb\\'abENDSCAN\\'bb"), data.sets());
    EXPECT_EQ(visibleText(out), QStringLiteral("Clara;Ana;\n"));
    // Events come in the order before, one row event per row, eof, block by block.
    EXPECT_EQ(seen, QStringList({QStringLiteral("before 1 A"), QStringLiteral("row 1 Clara"), QStringLiteral("row 1 Ana"),
                                 QStringLiteral("eof 1"), QStringLiteral("before 2 C"), QStringLiteral("row 2 Acme"),
                                 QStringLiteral("row 2 Beta"), QStringLiteral("eof 2")}));
    EXPECT_EQ(data.a.fieldByName(QStringLiteral("SNOME")).asString(), QStringLiteral("Bruno"));
}

// A dataset in edit state keeps its unposted changes: only a SCAN limited to the current row may
// run over it.
TEST(RtfMerge, ADatasetBeingEditedIsNeverMoved)
{
    Data data;
    data.a.next();
    data.a.edit();
    data.a.fieldByName(QStringLiteral("SNOME")).setAsString(QStringLiteral("Bruna"));
    RtfMerge merge;
    // restrictToCurrentRow walks only the row being edited, so the unposted "Bruna" is merged
    // without moving.
    merge.onScanBefore = [](ScanBlock& b) { b.restrictToCurrentRow(); };
    const QByteArray tpl = document("\\'abSCAN A\\'bb\\'abA:SNOME\\'bb\\'abENDSCAN\\'bb");
    EXPECT_EQ(visibleText(merge.merge(tpl, data.sets())), QStringLiteral("Bruna\n"));
    EXPECT_EQ(data.a.state(), db::DataSet::State::Edit);
    // recNo is counted from 0 here, so 1 is still Bruno's row.
    EXPECT_EQ(data.a.recNo(), 1);

    // Walking every row would post the edit: refused instead.
    merge.onScanBefore = nullptr;
    // Walking every row would have to move and so post the edit; the merge throws TemplateError
    // first and leaves the edit as it was.
    EXPECT_THROW(merge.merge(tpl, data.sets()), TemplateError);
    EXPECT_EQ(data.a.state(), db::DataSet::State::Edit);
    EXPECT_EQ(data.a.fieldByName(QStringLiteral("SNOME")).asString(), QStringLiteral("Bruna"));
}

// A run that fails before writing must leave the result file untouched and leave no other files
// behind.
TEST(RtfMerge, AFailedRunLeavesTheResultFileAsItWas)
{
    QTemporaryDir dir;
    Data data;
    const QString result = dir.filePath(QStringLiteral("out.rtf"));
    writeFile(result, "previous");
    RtfMerge merge;
    // writeFile returns the path it wrote, here a template whose SCAN is never closed.
    merge.setTemplateFile(writeFile(dir.filePath(QStringLiteral("bad.rtf")), document("\\'abSCAN C\\'bb")));
    merge.setResultFile(result);
    EXPECT_THROW(merge.run(data.sets()), TemplateError);
    merge.setTemplateFile(dir.filePath(QStringLiteral("missing.rtf")));
    // A missing template is a MergeError, not a TemplateError.
    EXPECT_THROW(merge.run(data.sets()), MergeError);
    EXPECT_EQ(readFile(result), QByteArray("previous"));
    // Only out.rtf and bad.rtf are in the folder: no partial or temporary file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // Written, but the program for RTF files could not open it: reported, not hidden.
    merge.setTemplateFile(writeFile(dir.filePath(QStringLiteral("good.rtf")), document("\\'abA:SNOME\\'bb")));
    QStringList opened;
    // Returning false stands for the program for RTF files not opening the result.
    merge.openResult = [&](const QString& p) { opened << p; return false; };
    EXPECT_THROW(merge.run(data.sets()), MergeError);
    EXPECT_EQ(opened, QStringList{result});
    // The result is still written in full before opening it fails.
    EXPECT_EQ(visibleText(readFile(result)), QStringLiteral("Ana\n"));
}

// A file that cannot be used is reported in the operator's words, not the system's.
TEST(RtfMerge, AFileThatCannotBeUsedSaysWhy)
{
    QTemporaryDir dir;
    Data data;
    RtfMerge merge;
    const struct {
        QString templateFile;
        QString resultFile;
        const char* why;
    } cases[] = {
        {dir.path(), dir.filePath(QStringLiteral("out.rtf")), "it is a folder, not a file"},
        {dir.filePath(QStringLiteral("missing.rtf")), dir.filePath(QStringLiteral("out.rtf")), "the file does not exist"},
        {writeFile(dir.filePath(QStringLiteral("good.rtf")), document("\\'abA:SNOME\\'bb")), dir.path(), "it is a folder, not a file"},
    };
    // Each case fails with a MergeError whose message ends with the reason in plain words.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        merge.setTemplateFile(c.templateFile);
        merge.setResultFile(c.resultFile);
        try {
            merge.run(data.sets());
            ADD_FAILURE() << "no error";
        } catch (const MergeError& e) {
            // endsWith lets the message begin with the file's name and keeps only the reason
            // fixed.
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QString::fromLatin1(c.why))) << e.what();
        }
    }
}

TEST(RtfMerge, ResultInAMissingFolderFails)
{
    QTemporaryDir dir;
    Data data;
    RtfMerge merge;
    merge.setTemplateFile(writeFile(dir.filePath(QStringLiteral("t.rtf")), document("x")));
    merge.setResultFile(dir.filePath(QStringLiteral("no/such/folder/out.rtf")));
    // The missing folders are not created: the run fails.
    EXPECT_THROW(merge.run(data.sets()), MergeError);
}

struct NameCase {
    QString name;
    QString expected;
};

TEST(ResultFile, NamesFromOutsideStayInsideTheFolder)
{
    QTemporaryDir dir;
    const QString folder = QDir::cleanPath(dir.path());
    const NameCase cases[] = {
        {QStringLiteral("Ana Vivev"), QStringLiteral("Ana Vivev")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("etc passwd")},
        {QStringLiteral(".."), QStringLiteral("curriculo")},
        {QStringLiteral("  "), QStringLiteral("curriculo")},
        {QString(), QStringLiteral("curriculo")},
        {QStringLiteral("a<b>c:d*e?f\"g|h\\i/j"), QStringLiteral("a b c d e f g h i j")},
        {QStringLiteral("line\r\nbreak\ttab"), QStringLiteral("line break tab")},
        {QStringLiteral("João Conceição"), QStringLiteral("João Conceição")},
        {QStringLiteral(".hidden."), QStringLiteral("hidden")},
        {QString(300, u'x'), QString(100, u'x')},
    };
    // resultFilePath makes a file name from outside text inside the given folder: path separators
    // and forbidden characters become spaces, runs of these become one space, leading and trailing
    // dots go, names left empty or made only of dots or blanks take the fallback name, and the
    // name is cut to 100 characters.
    for (const NameCase& c : cases) {
        const QString path = resultFilePath(folder + QStringLiteral("/"), c.name, QStringLiteral("curriculo"), QStringLiteral(".rtf"));
        // The extension is added after the cut, so the 300-character name gives 100 x characters
        // plus ".rtf".
        EXPECT_EQ(path, folder + QStringLiteral("/") + c.expected + QStringLiteral(".rtf")) << c.name.toStdString();
    }
}

} // namespace
