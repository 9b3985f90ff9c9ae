// A person's data: everything held about a candidate, its export, its erasure, the retention.

#include "candidate/CandidateWindow.h"
#include "duplicates/DuplicateSearchWindow.h"
#include "persondata/MergedDocuments.h"
#include "persondata/PersonData.h"
#include "persondata/PersonDataWindow.h"
#include "persondata/PersonErasure.h"
#include "persondata/PersonExport.h"
#include "persondata/Retention.h"
#include "persondata/RetentionWindow.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <zip.h>

#include <csignal>
#include <map>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Reads a literal as UTF-8, so accented fixture text such as "Formação Escolar" compares equal to
// what the database, the export and the windows return.
QString str(const char* s) { return QString::fromUtf8(s); }

/// One person as the fixture stores him: what identifies him, and his files.
struct Person {
    // The candidate's DWCANDIDATO value, used as the key in every row addPerson writes for him.
    int key;
    QString name, cpf, email, phone;
    // Absolute paths under filesDir, also stored in SPATHCV and SPATHFOTO, so the erasure tests
    // can check the files themselves and not only the columns.
    QString cvPath, photoPath;
};

/// The entries of a ZIP archive, by name.
std::map<QString, QByteArray> readZip(const QString& path)
{
    // Returns an empty map when the archive cannot be opened, so a caller's count() check fails
    // instead of crashing.
    std::map<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    // Entries are keyed by their stored name, such as "dados.json" or a path under "arquivos/"; a
    // later entry with the same name would replace an earlier one.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // The buffer is sized from the stat'd uncompressed size, so one zip_fread fills it whole.
        QByteArray data(qsizetype(st.size), '\0');
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries[QString::fromUtf8(st.name)] = data;
    }
    zip_close(archive);
    return entries;
}

/// The Unix modes the entries of a ZIP archive are unpacked with.
QSet<quint32> entryModes(const QString& path)
{
    // A set, so entries with equal modes collapse into one value; a test expecting exactly
    // {0100600} passes only when every entry carries that mode.
    QSet<quint32> modes;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // A null archive skips the loop and the function returns an empty set.
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // For entries made on Unix, the file mode sits in the upper 16 bits of the external
        // attributes. Example: 0100600 is a regular file the owner alone may read and write.
        // Entries from other systems add 0, which makes the set differ from the expected one.
        modes.insert(system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0);
    }
    if (archive)
        zip_close(archive);
    return modes;
}

// Writes the PDF into a temporary folder and runs the external pdftotext tool with "-" as the
// output, so the text arrives on standard output. If the tool is absent or runs past 30 seconds,
// the text comes back empty and every contains() check on it fails.
QString pdfText(const QByteArray& pdf)
{
    // The temporary folder and its file are removed when this function returns, after the process
    // has finished reading them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    writeFile(path, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Fixture that adds the reference rows with key 901 the person rows point at. It also provides the
// helpers the tests share: collecting a person, searching tables and files for traces, counting
// his rows and erasing him by request.
class PersonDataTest : public MaintenanceFixture {
protected:
    // Runs before every test, so each test starts with the folders and reference rows in place.
    PersonDataTest()
    {
        // The import logs are looked for in the current folder, as the mail link writes them.
        QDir::setCurrent(dir.path());
        // Both folders must exist before addPerson writes the CV, photo and merged document into
        // them.
        QDir().mkpath(filesDir());
        QDir().mkpath(mergedDir());
        // Function, pretest, course, field group and field, company and vacancy, all keyed 901.
        // The export test expects their descriptions (for example "Soldador TIG" and "Metalúrgica
        // Boa Vista") to appear in the JSON instead of the bare codes.
        database.exec(QStringLiteral("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (901, 'Soldador TIG')"));
        database.exec(QStringLiteral("insert into TPRETESTE (WPRETESTE, SDESCRPRETESE) values (901, 'Teste de solda')"));
        database.exec(QStringLiteral("insert into TCURSOS (DWCURSOS, SNOMECURSO) values (901, 'Metalurgia Aplicada')"));
        database.exec(QStringLiteral("insert into TGRUPOINFDIN (WGRUPO, SNOMEGRUPO, SEXIBIR) values (901, 'Preferências', 'S')"));
        database.exec(QStringLiteral("insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, SEXIBIR) "
                                     "values (901, 901, 'Turno desejado', 1, 'S')"));
        database.exec(QStringLiteral("insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (901, 'Metalúrgica Boa Vista')"));
        database.exec(QStringLiteral("insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA) values (901, 'Soldador III', 901)"));
    }

    QString filesDir() const { return dir.filePath(QStringLiteral("arquivos")); }
    QString mergedDir() const { return dir.filePath(QStringLiteral("mesclados")); }
    // The places of the program are derived from appDir; filesDir and mergedDir instead live
    // directly under the test folder.
    persondata::Places places() const { return persondata::Places::ofProgram(appDir); }
    /// Everything held about a candidate, as the window reads it.
    std::optional<persondata::PersonData> collected(int key)
    {
        // A fresh FileIndex on each call, so files written or removed since an earlier call are
        // seen.
        persondata::FileIndex files(places());
        // The tests assert that the result holds a value for a live key before reading it.
        return persondata::collect(database.connection(), key, files);
    }

    /// A candidate with a row in every table that may hold him, his CV file and photo, a
    /// document merged for him, a kept message and an import log block naming him.
    Person addPerson(int key, const QString& name, const QString& cpf, const QString& email, const QString& phone,
                     bool inSelection)
    {
        // File names carry the key, so two persons never share a file unless a test points SPATHCV
        // at another's path.
        Person p{key, name, cpf, email, phone, QDir(filesDir()).filePath(QStringLiteral("cv-%1.pdf").arg(key)),
                 QDir(filesDir()).filePath(QStringLiteral("foto-%1.jpg").arg(key))};
        // Both files hold the person's name, so filesHolding(name) finds them until they are
        // removed.
        writeFile(p.cvPath, "%PDF-1.4 CV de " + name.toUtf8());
        writeFile(p.photoPath, "JPEG " + name.toUtf8());
        // Every personal column is filled. Coded columns are expected in the export as their
        // labels, not numbers. The first arg fills %1 with the key; the second fills %2 to %7 in
        // order: name, CPF, phone, e-mail, photo path, CV path. Values are spliced into the SQL as
        // they are, so fixture text must hold no single quote.
        database.exec(str("insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATANASC, BYESTCIVIL, SENDERECO, SCIDADE, SUF, SCEP, SCPF, "
                          "SRG, BYCATEGHABILIT, SCARTPROF, DTDATACADASTRO, WFORMARECEB, BYSEXO, SINDICADOPOR, SINFCOMPL, "
                          "SPESSOARECADO, SBAIRRO, BTRABALHANDO, SAREAPRETEND, SDDD1, SDDD2, SFONE1, SFONE2, SEMAIL, SCTPS, "
                          "SPATHFOTO, SCORPELE, SPATHCV, MCOMPETENCIA, SRGORGEMISSOR, SGOSTACRIANCA, SGOSTAANIMAIS, SFUMANTE) "
                          "values (%1, '%2', '1987-03-21', 2, 'Rua das Acácias, 77', 'Sorocaba', 'SP', '18040-110', '%3', "
                          "'29.876.543-1', 2, 'CP 4455', '2021-02-03', 1, 1, 'Irmã Joana', 'Prefere turno da manhã', "
                          "'Dona Cida', 'Jardim Europa', 'N', 'Produção', '15', '11', '%4', '98877-6655', '%5', 'CTPS 99', "
                          "'%6', 'Parda', '%7', 'Solda TIG e MIG, leitura de desenho técnico', 'SSP', 'S', 'N', 'N')")
                          .arg(key)
                          .arg(name, cpf, phone, email, p.photoPath, p.cvPath));
        // A course row pointing at the 901 course; its institution, dates and hours are among the
        // values the export test looks for.
        database.exec(str("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DTINICIO, "
                          "DTTERMINO, SCARGAHORARIA, DWCURSO) values (0, %1, 'SENAI Sorocaba', 3, 1, '2005-02-01', '2006-12-15', 1200, 901)")
                          .arg(key));
        database.exec(str("insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, DTSAIDA, SCARGO, BYMOTIVOSAIDA, "
                          "SATIVIDADES) values (%1, 'Caldeiraria Paulista', '2010-04-01', '2019-08-30', 'Soldador II', 3, "
                          "'Solda de vasos de pressão')")
                          .arg(key));
        // Each child row is keyed by DWCANDIDATO and counted by rowsOf. Without a selection entry
        // the person has 8 rows: the 9 tables rowsOf reads, less TVAGACANDIDATO.
        database.exec(QStringLiteral("insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (%1, 901)").arg(key));
        database.exec(str("insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, MAVALIACAO, WPRETESTE, WFUNCIONARIO, "
                          "BYRESULTADO) values (%1, 2, '2022-06-10', 'Cordão uniforme, boa penetração', 901, 7, 1)")
                          .arg(key));
        database.exec(QStringLiteral("insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (%1, 901, 'Noturno')")
                          .arg(key));
        // Consent given 2021-02-01 and received over the web 2021-02-03; the retention test treats
        // the receipt date as a contact.
        database.exec(QStringLiteral("insert into TCONSENTIMENTO (DWCANDIDATO, DTCONSENTIMENTO, DTRECEBIMENTOWEB) "
                                     "values (%1, '2021-02-01', '2021-02-03')")
                          .arg(key));
        // The selection entry, dated 2022-06-12, is his latest contact. The erasure tests show
        // that its presence makes an erasure anonymise him instead of deleting his row.
        if (inSelection)
            database.exec(str("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, SINFCOMPL, DTSELECAO, BYSTATUS) "
                              "values (901, %1, 'Entrevistado por %2', '2022-06-12', null)")
                              .arg(key)
                              .arg(name));
        // The merged document is named after the person, so its file name alone carries his name.
        const QString merged = QDir(mergedDir()).filePath(name + QStringLiteral(".rtf"));
        writeFile(merged, "{\\rtf1 Prezado " + name.toUtf8() + "}");
        // Links the merged file to his key with a fixed time, so the collected data lists it among
        // his six files.
        persondata::recordMergedDocument(database.connection(), merged, {key}, QDateTime(QDate(2022, 7, 1), QTime(10, 0)));
        // A kept message in the program folder: a header line of field names, then a data line
        // with CPF, name and e-mail, separated by '#' and ended by CRLF.
        writeFile(appDir + QStringLiteral("KorvaneWeb_msg%1").arg(key), "A0#SCPF#SNOME#SEMAIL\r\nA1#" + cpf.toUtf8() + "#" +
                                                                          name.toUtf8() + "#" + email.toUtf8() + "\r\n");
        // The same kept message's whole mail (its body encoded: no CPF in sight) and its note.
        writeFile(appDir + QStringLiteral("KorvaneWeb_msg%1.eml").arg(key),
                  "Subject: CV\r\nContent-Transfer-Encoding: base64\r\n\r\n" + (name + QLatin1Char(' ') + cpf).toUtf8().toBase64() + "\r\n");
        // The note holds nothing personal, yet it is still counted among his six files and removed
        // with them.
        writeFile(appDir + QStringLiteral("KorvaneWeb_msg%1.txt").arg(key), "Mensagem guardada pelo KRVLink\r\n");
        // The import log sits in the current folder, which the constructor set to the test folder.
        QFile log(dir.filePath(QStringLiteral("KRVLinkDB.txt")));
        // Opened for appending, so a second person's block follows the first in the same file.
        log.open(QIODevice::Append);
        // Each block is a logged INSERT holding the CPF and name, ended by a blank line; the
        // export test expects this text in the JSON.
        log.write("13/12 09:30INSERT into TCANDIDATO (SCPF, SNOME) values ('" + cpf.toUtf8() + "', '" + name.toUtf8() + "')\r\n\r\n");
        return p;
    }

    /// Table columns of text (every user table) holding `needle`, as "TABLE.COLUMN".
    QStringList columnsHolding(const QString& needle)
    {
        // Lists the candidate columns from the catalog first, then runs one count per column
        // inside the same transaction, committed once at the end. The result looks like
        // "TCANDIDATO.SNOME".
        QStringList found;
        db::Transaction t(&database.connection());
        t.start();
        db::Query columns(&database.connection(), &t);
        // Only user tables (system flag 0) are read, views (no VIEW_BLR) are skipped, and the
        // field-type filter keeps character and text-blob columns.
        columns.setSql(QStringLiteral(
            "select trim(rf.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
            "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null "
            "and (f.RDB$FIELD_TYPE in (14, 37) or (f.RDB$FIELD_TYPE = 261 and f.RDB$FIELD_SUB_TYPE = 1))"));
        // The names are held in memory so the catalog cursor is closed before the per-column
        // queries run on the same transaction.
        std::vector<std::pair<QString, QString>> all;
        for (columns.open(); !columns.eof(); columns.next())
            all.emplace_back(columns.field(0).asString(), columns.field(1).asString());
        columns.close();
        for (const auto& [table, column] : all) {
            db::Query q(&database.connection(), &t);
            // CONTAINING is Firebird's case-insensitive substring test. The table and column names
            // come from the catalog and are spliced into the SQL, while the needle goes in as a
            // parameter.
            q.setSql(QStringLiteral("select count(*) from %1 where %2 containing cast(:n as varchar(200))").arg(table, column));
            q.paramByName(QStringLiteral("n")).setAsString(needle);
            q.open();
            // Any positive count makes the column a trace.
            if (q.field(0).asInteger() > 0)
                found << table + QLatin1Char('.') + column;
            q.close();
        }
        t.commit();
        return found;
    }

    /// Files under the program's folder holding `needle`.
    QStringList filesHolding(const QString& needle)
    {
        QStringList found;
        // Walks every file under the test folder, hidden ones and subfolders included, so the log,
        // the merged documents and the copied files are all searched.
        for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QByteArray data = readFile(path);
            // An accented name is encoded differently in UTF-8 and in Latin-1, so both are tried;
            // for an ASCII needle the two are the same bytes.
            if (data.contains(needle.toUtf8()) || data.contains(needle.toLatin1()))
                found << path;
        }
        return found;
    }

    /// Every trace of the person left in the tables and the folders.
    QStringList tracesOf(const Person& p)
    {
        QStringList traces;
        // Five needles: name, CPF as written, CPF as digits, e-mail and phone. Each hit becomes
        // "needle in TABLE.COLUMN" or "needle in path", and an empty list means no trace. The
        // needles must not be empty, since an empty one would match everywhere.
        for (const QString& needle : {p.name, p.cpf, persondata::cpfDigits(p.cpf), p.email, p.phone})
            for (const QString& where : columnsHolding(needle) + filesHolding(needle))
                traces << needle + QStringLiteral(" in ") + where;
        return traces;
    }

    // Sums his rows over the nine tables a person may occupy, reading committed data. addPerson
    // yields 8 rows, or 9 with a selection entry.
    int rowsOf(int key)
    {
        int rows = 0;
        for (const char* table : {"TCANDIDATO", "TCANDIDATOCURSO", "TCANDIDATOEMPREGO", "TCANDIDATOFUNCAO", "TCANDIDATOAVALIACAO",
                                  "TCANDIDATOINFDIN", "TVAGACANDIDATO", "TCONSENTIMENTO", "TDOCUMENTOCANDIDATO"})
            rows += committed(QStringLiteral("select count(*) from %1 where DWCANDIDATO = %2").arg(QLatin1String(table)).arg(key)).toInt();
        return rows;
    }

    // Erases by request. One outcome is returned per candidate handled, and the list is empty when
    // there is nothing left to erase.
    std::vector<persondata::ErasureOutcome> erase(const std::vector<int>& keys)
    {
        persondata::PersonErasure erasure(database.connection(), places());
        return erasure.erase(keys, persondata::ErasureReason::Request);
    }
};

// Exports one person to an archive and to a folder, then checks every stored value, the order of
// the parts, the permissions, the readable PDF and the file copies.
TEST_F(PersonDataTest, TheExportHoldsEveryValueOfEveryTableAndCopiesOfHisFiles)
{
    const Person p = addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana.dantas@example.com"),
                               QStringLiteral("3322-1100"), true);
    // Collected once and exported twice below, once to an archive and once to a folder.
    const auto person = collected(900);
    ASSERT_TRUE(person);
    EXPECT_EQ(person->consent, QDate(2021, 2, 1));
    // The latest of his dates wins: the selection on 2022-06-12 is later than the evaluation on
    // 2022-06-10 and the registration and consent of 2021.
    EXPECT_EQ(person->lastContact, QDate(2022, 6, 12));  // the selection entry
    EXPECT_EQ(person->files.size(), 6);  // CV, photo, merged document, the kept message's three files
    const QString zip = dir.filePath(QStringLiteral("saida/titular.zip"));
    // A fixed export time keeps the output the same on every run; the ".zip" target gets an
    // archive, while the folder path later gets loose files.
    const persondata::ExportResult result = persondata::exportPerson(*person, zip, QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // A successful export leaves no partial file beside the archive.
    EXPECT_FALSE(QFileInfo::exists(zip + QStringLiteral(".parcial")));

    const auto entries = readZip(zip);
    ASSERT_TRUE(entries.count(QStringLiteral("dados.json")));
    const QString json = QString::fromUtf8(entries.at(QStringLiteral("dados.json")));
    QJsonParseError error;
    // Parsed from the same bytes the text search below uses, so both read one document.
    const QJsonObject root = QJsonDocument::fromJson(entries.at(QStringLiteral("dados.json")), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(root.value(QStringLiteral("codigo_do_candidato")).toInt(), 900);
    EXPECT_EQ(root.value(str("Dados Pessoais")).toObject().value(str("Nome")).toString(), p.name);
    // Every value the fixture stored, in every table, as the operator reads it.
    for (const char* value :
         {"Joana Ribeiro Dantas", "1987-03-21", "Casado", "Rua das Acácias, 77", "Sorocaba", "SP", "18040-110", "529.982.247-25",
          "29.876.543-1", "\"B\"", "CP 4455", "2021-02-03", "Korvane Web", "Masculino", "Irmã Joana", "Prefere turno da manhã",
          "Dona Cida", "Jardim Europa", "Não", "Produção", "\"15\"", "\"11\"", "3322-1100", "98877-6655", "joana.dantas@example.com",
          "CTPS 99", "foto-900.jpg", "Parda", "cv-900.pdf", "Solda TIG e MIG, leitura de desenho técnico", "SSP", "Sim",
          "SENAI Sorocaba", "Curso Técnico", "Concluído", "2005-02-01", "2006-12-15", "1200", "Metalurgia Aplicada",
          "Caldeiraria Paulista", "2010-04-01", "2019-08-30", "Soldador II", "Pedido de demissão", "Solda de vasos de pressão",
          "Soldador TIG", "Teste", "2022-06-10", "Cordão uniforme, boa penetração", "Teste de solda", "Aprovado", "Preferências",
          "Turno desejado", "Noturno", "Soldador III", "Metalúrgica Boa Vista", "2022-06-12", "Entrevistado por Joana", "2021-02-01",
          "Joana Ribeiro Dantas.rtf", "KorvaneWeb_msg900", "INSERT into TCANDIDATO (SCPF, SNOME) values ('529.982.247-25'"})
        EXPECT_TRUE(json.contains(str(value))) << value;
    // The change log of the person is exported too, under its own key.
    EXPECT_TRUE(root.contains(str("Registro de Alterações")));
    // Written in the order the operator reads them: the parts as the window orders them, each
    // record's fields as its form does.
    const auto before = [&json](const char* a, const char* b) { return json.indexOf(str(a)) < json.indexOf(str(b)); };
    // before() compares the first occurrence of each key. The format marker comes first, then the
    // parts in the window's order.
    EXPECT_TRUE(before("\"formato\"", "\"Dados Pessoais\""));
    EXPECT_TRUE(before("\"Dados Pessoais\"", "\"Formação Escolar\""));
    EXPECT_TRUE(before("\"Formação Escolar\"", "\"Processo Seletivos\""));
    EXPECT_TRUE(before("\"Código\"", "\"Nome\""));
    EXPECT_TRUE(before("\"Nome\"", "\"Data de Nascimento\""));
    EXPECT_TRUE(before("\"Instituição de Ensino\"", "\"Carga Horária\""));
    // A person's data is his owner's to read alone, packed and unpacked.
    EXPECT_EQ(QFile::permissions(zip) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    // Every unpacked entry must come out as a regular file with mode 0600.
    EXPECT_EQ(entryModes(zip), QSet<quint32>{0100600});

    // The readable copy and his files, byte for byte.
    // Table cells break lines where they will: the words are compared without the spaces.
    const QString pdf = pdfText(entries.at(QStringLiteral("dados.pdf"))).remove(QRegularExpression(QStringLiteral("\\s")));
    // The expected words lose their spaces too, so "Formação Escolar" is searched for as
    // "FormaçãoEscolar".
    for (const char* text : {"Joana Ribeiro Dantas", "529.982.247-25", "Caldeiraria Paulista", "Formação Escolar", "Noturno"})
        EXPECT_TRUE(pdf.contains(str(text).remove(QLatin1Char(' ')))) << text;
    int copies = 0;
    for (const auto& [name, data] : entries)
        if (name.startsWith(QLatin1String("arquivos/"))) {
            ++copies;
            // Each copy is matched to its source: the CV and photo byte for byte, the others by
            // their first bytes (RTF document, kept message, mail and note).
            EXPECT_TRUE(data == readFile(p.cvPath) || data == readFile(p.photoPath) || data.startsWith("{\\rtf1") || data.startsWith("A0#") ||
                        data.startsWith("Subject: CV") || data.startsWith("Mensagem guardada"))
                << name.toStdString();
        }
    // Exactly six copies under "arquivos/", one per file collected.
    EXPECT_EQ(copies, 6);

    // A folder holds the same.
    const QString folder = dir.filePath(QStringLiteral("saida/pasta"));
    // The current time is used here, since only the presence of the files is checked.
    ASSERT_TRUE(persondata::exportPerson(*person, folder, QDateTime::currentDateTime()).ok);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/dados.json")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/dados.pdf")));
    // The folder export holds the same six copies under its own "arquivos" folder.
    EXPECT_EQ(QDir(folder + QStringLiteral("/arquivos")).entryList(QDir::Files).size(), 6);
}

// A candidate is found by his code or by his CPF in any layout of digits, dots, dashes and blanks.
TEST_F(PersonDataTest, FoundByCodeOrByCpfWrittenInAnyWay)
{
    addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("j@example.com"), QStringLiteral("3322-1100"), false);
    db::Transaction t(&database.connection());
    t.start();
    // The code, the CPF formatted, as bare digits, with spaces and surrounding blanks, and half
    // formatted: every form must resolve to key 900 alone.
    for (const char* text : {"900", "529.982.247-25", "52998224725", " 529 982 247 25 ", "529982247-25"})
        EXPECT_EQ(persondata::findCandidates(database.connection(), t, str(text)), std::vector<int>{900}) << text;
    // Empty text, an unused key, a well-formed CPF no one has, and letters each find no one.
    for (const char* text : {"", "901", "123.456.789-00", "abc"})
        EXPECT_TRUE(persondata::findCandidates(database.connection(), t, str(text)).empty()) << text;
    t.commit();
}

// After an erasure nothing of this program holds his name, CPF, e-mail or phone; the other
// candidates stay whole; a record without personal data stays.
TEST_F(PersonDataTest, AnErasureLeavesNoTraceOfThePersonAndOthersWhole)
{
    // He has no selection entry, so the erasure deletes his row instead of anonymising it.
    const Person p = addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana.dantas@example.com"),
                               QStringLiteral("3322-1100"), false);
    const Person other = addPerson(901, str("Marcos Vinícius Prado"), QStringLiteral("111.444.777-35"), QStringLiteral("marcos@example.com"),
                                   QStringLiteral("4411-2233"), false);
    // The other candidate's rows are counted before the erasure, to show afterwards that none of
    // them were touched.
    const int otherRows = rowsOf(901);
    // Traces must exist beforehand; otherwise the empty list checked after the erasure would prove
    // nothing.
    ASSERT_FALSE(tracesOf(p).isEmpty());

    const auto outcomes = erase({900});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes.front().anonymised);
    // The six files collected: CV, photo, merged document and the kept message's three files.
    EXPECT_EQ(outcomes.front().removedFiles.size(), 6);
    EXPECT_TRUE(outcomes.front().filesLeft.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral("KorvaneWeb_msg900.eml")));  // his name only encoded there
    // No needle of his is left in any text column or any file under the test folder.
    EXPECT_EQ(tracesOf(p), QStringList{});
    EXPECT_EQ(rowsOf(900), 0);

    EXPECT_EQ(rowsOf(901), otherRows);
    for (const QString& path : {other.cvPath, other.photoPath})
        EXPECT_TRUE(QFileInfo::exists(path));
    // The other's kept message and his import log block still hold his CPF, so the erasure removed
    // only the first person's block from the shared log.
    EXPECT_FALSE(filesHolding(other.cpf).isEmpty());  // his kept message and his log block
    // One erasure record: mode 'E' for a deletion, where the next test sees 'A' for an
    // anonymisation, and reason 'P' for a request.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TEXCLUSAOTITULAR where DWCANDIDATO = 900 and SMODO = 'E' and SMOTIVO = 'P'")).toInt(), 1);
    // The change log keeps who did what and when, never his former employer or his test's date.
    EXPECT_GT(committed(QStringLiteral("select count(*) from TLOGALTERACAO where DWCANDIDATO = 900")).toInt(), 8);
    // His change-log rows no longer hold his former employer or his test date.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TLOGALTERACAO where DWCANDIDATO = 900 and "
                                       "(SCHAVE containing 'Caldeiraria' or SCHAVE containing '2022-06-10')")).toInt(), 0);
    // The other's log rows still hold the same employer, so the scrubbing is limited to the erased
    // key.
    EXPECT_GT(committed(QStringLiteral("select count(*) from TLOGALTERACAO where DWCANDIDATO = 901 and SCHAVE containing 'Caldeiraria'")).toInt(), 0);
    // No file is left pending removal when every file went.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TEXCLUSAOARQUIVO")).toInt(), 0);
}

// A selection entry a client was told about stays, with the person anonymised: the consultation
// that lists the vacancy's candidates still lists it.
TEST_F(PersonDataTest, ASelectedCandidateIsKeptAnonymisedForHisSelectionEntries)
{
    // With a selection entry, the erasure keeps his row and anonymises it.
    const Person p = addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana.dantas@example.com"),
                               QStringLiteral("3322-1100"), true);
    const auto outcomes = erase({900});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes.front().anonymised);
    EXPECT_EQ(tracesOf(p), QStringList{});
    // The selection entry stays, still pointing at his key and the 901 vacancy.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TVAGACANDIDATO where DWCANDIDATO = 900 and DWVAGA = 901")).toInt(), 1);
    // Joining the selection to the candidate now yields the anonymous name, so a listing of the
    // vacancy's candidates still shows a row.
    EXPECT_EQ(committed(QStringLiteral("select c.SNOME from TVAGACANDIDATO v join TCANDIDATO c on c.DWCANDIDATO = v.DWCANDIDATO "
                                       "where v.DWVAGA = 901")).toString(),
              persondata::anonymousName());
    // Of the nine tables, only his anonymised candidate row and the selection entry remain.
    EXPECT_EQ(rowsOf(900), 2);  // his row and the selection entry
    EXPECT_EQ(committed(QStringLiteral("select SMODO from TEXCLUSAOTITULAR where DWCANDIDATO = 900")).toString(), QStringLiteral("A"));
    // A record of an anonymisation marks no one by itself: a live candidate stays erasable.
    database.exec(QStringLiteral("insert into TEXCLUSAOTITULAR (DWEXCLUSAO, DTMOMENTO, SOPERADOR, DWCANDIDATO, SMODO, SMOTIVO) "
                                 "values (0, current_timestamp, 'X', 30, 'A', 'P')"));
    // An 'A' record alone for key 30 must not make collect report that candidate as anonymised.
    EXPECT_FALSE(collected(30)->anonymised);
    // Erasing him again does nothing more, and he is never past his retention again.
    EXPECT_TRUE(erase({900}).empty());
    // A far limit such as 2030 would catch any candidate with old contacts, yet an anonymised one
    // is never listed.
    db::Transaction t(&database.connection());
    t.start();
    const auto past = persondata::candidatesPastRetention(database.connection(), t, QDate(2030, 1, 1));
    t.commit();
    EXPECT_EQ(std::count(past.begin(), past.end(), 900), 0);
}

// Two rows of one person (the duplicate search finds them): erasing one leaves the other whole,
// with the files and copies the two share.
TEST_F(PersonDataTest, ErasingOneOfTwoDuplicatesLeavesTheOtherWhole)
{
    const Person first = addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"),
                                   QStringLiteral("3322-1100"), false);
    // The duplicate's CPF is written as bare digits, with the same e-mail and phone as the first.
    addPerson(901, str("Joana R. Dantas"), QStringLiteral("52998224725"), QStringLiteral("joana@example.com"), QStringLiteral("3322-1100"), false);
    // The duplicate now points at the first person's CV, so the two share one file.
    database.exec(QStringLiteral("update TCANDIDATO set SPATHCV = '%1' where DWCANDIDATO = 901").arg(first.cvPath));
    // The duplicate's rows are counted before the erasure, to compare afterwards.
    const int rows = rowsOf(901);

    const auto outcomes = erase({900});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(rowsOf(900), 0);
    EXPECT_EQ(rowsOf(901), rows);
    // The shared CV stays because the duplicate still refers to it.
    EXPECT_TRUE(QFileInfo::exists(first.cvPath));                    // also the duplicate's CV
    EXPECT_FALSE(QFileInfo::exists(first.photoPath));                 // his alone
    // The first person's kept message holds a CPF the duplicate shares, so it stays.
    EXPECT_TRUE(QFileInfo::exists(appDir + QStringLiteral("KorvaneWeb_msg900")));  // the same CPF remains
    // The shared CV is reported as kept, not as removed or left.
    EXPECT_TRUE(outcomes.front().keptFiles.contains(first.cvPath));
    // The duplicate still shows everything of his.
    const auto duplicate = collected(901);
    ASSERT_TRUE(duplicate);
    // Both import-log blocks carry the same CPF, so the duplicate's data shows the first person's
    // block along with his own.
    EXPECT_EQ(duplicate->importLogBlocks.size(), 2);
}

TEST_F(PersonDataTest, AFileThatCannotBeRemovedIsListedAndRemovedByALaterErasure)
{
    addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"),
              QStringLiteral("3322-1100"), false);
    addPerson(901, str("Marcos Prado"), QStringLiteral("111.444.777-35"), QStringLiteral("marcos@example.com"), QStringLiteral("4411-2233"), false);
    // His CV's name is taken by a folder with something in it: no one may remove it as a file
    // (a read-only folder would not stop a test run as root).
    const QString cv = dir.filePath(QStringLiteral("cv-preso.pdf"));
    // A folder with a file in it, at the path the CV should have, cannot be removed as a file.
    QDir().mkpath(cv);
    writeFile(cv + QStringLiteral("/dentro.txt"), "x");
    database.exec(QStringLiteral("update TCANDIDATO set SPATHCV = '%1' where DWCANDIDATO = 900").arg(cv));

    const auto outcomes = erase({900});
    ASSERT_EQ(outcomes.size(), 1u);
    // The path that could not be removed is reported back.
    EXPECT_EQ(outcomes.front().filesLeft, QStringList{cv});
    // The other five files went; the CV path alone failed.
    EXPECT_EQ(outcomes.front().removedFiles.size(), 5);  // photo, merged document, the kept message's three files
    EXPECT_EQ(rowsOf(900), 0);
    // The failed path is recorded in the database so a later erasure can try it again.
    EXPECT_EQ(committed(QStringLiteral("select SCAMINHO from TEXCLUSAOARQUIVO")).toString(), cv);

    // Once it can go, the next erasure takes it and forgets it.
    QDir(cv).removeRecursively();
    // A plain file now stands at that path, so the next removal can succeed.
    writeFile(cv, "CV de Joana");
    // Erasing another candidate also retries the pending paths, so the removed file is forgotten
    // as well.
    erase({901});
    EXPECT_FALSE(QFileInfo::exists(cv));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TEXCLUSAOARQUIVO")).toInt(), 0);
}

TEST_F(PersonDataTest, TheRetentionCountsEveryContactAndTheSetting)
{
    // He has a selection entry, so his latest contact is 2022-06-12.
    addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("j@example.com"), QStringLiteral("3322-1100"), true);
    db::Transaction t(&database.connection());
    t.start();
    // Reports whether key 900 is among those past a limit date, within the open transaction.
    const auto pastOn = [&](const QDate& limit) {
        const auto keys = persondata::candidatesPastRetention(database.connection(), t, limit);
        return std::count(keys.begin(), keys.end(), 900) == 1;
    };
    // Registered 2021-02-03, consent 2021-02-01, evaluated 2022-06-10, selected 2022-06-12.
    EXPECT_FALSE(pastOn(QDate(2022, 6, 12)));
    // A last contact on the limit day does not count as past; one day later it does. Past
    // therefore means the last contact lies strictly before the limit.
    EXPECT_TRUE(pastOn(QDate(2022, 6, 13)));
    t.commit();
    // Moves the web receipt to 2024-01-01, which becomes his latest contact.
    database.exec(QStringLiteral("update TCONSENTIMENTO set DTRECEBIMENTOWEB = '2024-01-01' where DWCANDIDATO = 900"));
    t.start();
    EXPECT_FALSE(pastOn(QDate(2023, 1, 1)));  // a CV received again is a new contact
    t.commit();
    // Listed before that CV came, he is not erased for retention by the run that follows.
    persondata::PersonErasure erasure(database.connection(), places());
    // The erasure re-checks each candidate against the limit before acting. A candidate listed
    // earlier whose contact now lies after 2023-01-01 is skipped, no outcome is returned, and his
    // name stays.
    erasure.setRetentionLimit(QDate(2023, 1, 1));
    EXPECT_TRUE(erasure.erase({900}, persondata::ErasureReason::Retention).empty());
    EXPECT_EQ(committed(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 900")).toString(), str("Joana Ribeiro Dantas"));

    // Without a setting, the period is 24 months.
    EXPECT_EQ(persondata::retentionMonths(appDir), 24);
    // The settings file keeps its database section and adds the period under [Privacidade]; the
    // tool and the retention window read the same value.
    writeFile(appDir + QStringLiteral("AP001.INI"), "[DataBase]\nPathDataBase=" + database.path().toUtf8() + "\n[Privacidade]\nRetencaoMeses=6\n");
    EXPECT_EQ(persondata::retentionMonths(appDir), 6);
    // The limit is the date less the months: 2026-12-14 less 24 months is 2024-12-14.
    EXPECT_EQ(persondata::retentionLimit(QDate(2026, 12, 14), 24), QDate(2024, 12, 14));
}

// ---------------------------------------------------------------- the windows

TEST_F(PersonDataTest, TheCandidateWindowShowsHisDataAndErasesItAfterAConfirmation)
{
    const Person p = addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"),
                               QStringLiteral("3322-1100"), false);
    // The candidate window opens on key 900, from which the person's data window is reached by a
    // shortcut.
    CandidateWindow window(context());
    window.SetCandidateKey(900);
    window.OpenCandidate();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QStringList shownSections;
    int shownFiles = 0;
    // Answers are consumed in order: "No" for the first confirmation, then "Yes".
    services.answers = {ui::Answer::No, ui::Answer::Yes};
    // Runs when a dialog is shown modally; here it drives the person's data window and returns its
    // result as the modal call would.
    services.onModal = [&](QDialog& dialog) {
        auto& person = dynamic_cast<PersonDataWindow&>(dialog);
        for (int i = 0; i < person.tree()->topLevelItemCount(); ++i)
            shownSections << person.tree()->topLevelItem(i)->text(0);
        // The second-to-last top-level item is taken as the files section; its children are his
        // files.
        shownFiles = person.tree()->topLevelItem(person.tree()->topLevelItemCount() - 2)->childCount();
        // "No" first: nothing goes; then "Yes".
        QTest::mouseClick(person.eraseButton(), Qt::LeftButton);
        // The first click, answered "No", leaves all eight of his rows.
        EXPECT_EQ(rowsOf(900), 8);
        QTest::mouseClick(person.eraseButton(), Qt::LeftButton);
        return dialog.result();
    };
    // Ctrl+Shift+D opens the person's data window from the candidate window.
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shownSections.first(), str("Dados Pessoais"));
    EXPECT_TRUE(shownSections.contains(str("Formação Escolar")));
    EXPECT_EQ(shownFiles, 6);
    ASSERT_EQ(services.questions.size(), 2);
    // The first confirmation lists the files that will go, such as his CV path, and says they will
    // be deleted ("excluído").
    EXPECT_TRUE(services.questions.first().contains(p.cvPath)) << services.questions.first().toStdString();
    EXPECT_TRUE(services.questions.first().contains(str("excluído")));
    EXPECT_EQ(rowsOf(900), 0);
    EXPECT_EQ(tracesOf(p), QStringList{});
    // After the erasure the window's data set is either closed or empty.
    EXPECT_FALSE(window.dataSet().isActive() && !window.dataSet().isEmpty());  // the window no longer shows him
}

TEST_F(PersonDataTest, TheDuplicateSearchOpensTheDataOfTheRowChosen)
{
    addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"), QStringLiteral("3322-1100"), false);
    addPerson(901, str("Joana Ribeiro Dantas"), QStringLiteral("52998224725"), QStringLiteral("joana@example.com"), QStringLiteral("3322-1100"), false);
    DuplicateSearchWindow search(context());
    // Only the name is set; the other six criteria are left empty.
    search.setCriteria({str("Joana Ribeiro Dantas"), {}, {}, {}, {}, {}, {}});
    search.checkComparison(DuplicateSearchWindow::Comparison::Name);
    // Ordered by code, so the last row is key 901.
    ASSERT_TRUE(search.runSearch(8));  // by code
    search.show();
    // The current row decides which candidate the button opens.
    search.result().last();
    ASSERT_EQ(search.result().recordCount(), 2);
    int opened = 0;
    services.onModal = [&](QDialog& dialog) {
        // Records which key the opened window shows.
        opened = dynamic_cast<PersonDataWindow&>(dialog).person()->candidate;
        return 0;
    };
    // Key 901 is expected, since the current row is the last one.
    QTest::mouseClick(search.personDataButton, Qt::LeftButton);
    EXPECT_EQ(opened, 901);

    // Both erased from here: with no one left to compare, his data leaves the criteria too.
    services.answers = {ui::Answer::Yes, ui::Answer::Yes};
    // Each opened window is erased at once; the two "Yes" answers cover two erasures.
    services.onModal = [&](QDialog& dialog) {
        QTest::mouseClick(dynamic_cast<PersonDataWindow&>(dialog).eraseButton(), Qt::LeftButton);
        return dialog.result();
    };
    // Erases 901, the current row. The name stays in the criteria because 900 still matches.
    QTest::mouseClick(search.personDataButton, Qt::LeftButton);
    EXPECT_EQ(search.nameEdit->text(), str("Joana Ribeiro Dantas"));  // the other is still there
    // Moves to 900, the only row left.
    search.result().first();
    QTest::mouseClick(search.personDataButton, Qt::LeftButton);
    EXPECT_TRUE(search.result().isEmpty());
    // With no one left, the name is cleared from the criteria too.
    EXPECT_TRUE(search.nameEdit->text().isEmpty());
    // The erased keys are listed in the order of their erasure.
    EXPECT_EQ(search.erasedCandidates(), (QList<int>{901, 900}));
}

TEST_F(PersonDataTest, AConsentRecordedInTheWindowIsShownAndKept)
{
    addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"), QStringLiteral("3322-1100"), false);
    // Removing his consent lets the consent section start empty.
    database.exec(QStringLiteral("delete from TCONSENTIMENTO"));
    PersonDataWindow window(context(), 900);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Finds the consent section by its UserRole tag, or returns null when it is absent.
    const auto consentItem = [&window] {
        for (int i = 0; i < window.tree()->topLevelItemCount(); ++i)
            if (window.tree()->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String("consentimento"))
                return window.tree()->topLevelItem(i);
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    ASSERT_TRUE(consentItem());
    EXPECT_EQ(consentItem()->childCount(), 0);
    // The date field stays disabled until the box is checked.
    EXPECT_FALSE(window.consentEdit()->isEnabled());
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);  // the check box, by its mnemonic (an animated click)
    // The mnemonic click is animated, so the test waits for the box to become checked.
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.consentBox()->isChecked(); }));
    EXPECT_TRUE(window.consentEdit()->hasFocus());  // the date is typed at once
    // Day, month and year digits: "05112026" becomes 2026-11-05.
    QTest::keyClicks(window.consentEdit(), QStringLiteral("05112026"));
    QTest::mouseClick(window.saveConsentButton(), Qt::LeftButton);
    // Saving writes the date to TCONSENTIMENTO at once.
    EXPECT_EQ(committed(QStringLiteral("select DTCONSENTIMENTO from TCONSENTIMENTO where DWCANDIDATO = 900")).toDate(), QDate(2026, 11, 5));
    ASSERT_TRUE(consentItem());
    EXPECT_EQ(consentItem()->childCount(), 1);
    EXPECT_EQ(window.person()->consent, QDate(2026, 11, 5));
    // The new consent is now his latest contact, later than every fixture date.
    EXPECT_EQ(window.person()->lastContact, QDate(2026, 11, 5));
    // The window reports a change, so the window that opened it can reload.
    EXPECT_TRUE(window.changed());
}

// Erased through the duplicate search the candidate window opened: the window no longer shows him.
TEST_F(PersonDataTest, ErasedFromTheDuplicateSearchTheCandidateWindowNoLongerShowsHim)
{
    addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"), QStringLiteral("3322-1100"), false);
    // Two rows with the same name and CPF, so the duplicate search lists both.
    addPerson(901, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"), QStringLiteral("3322-1100"), false);
    CandidateWindow window(context());
    window.SetCandidateKey(900);
    window.OpenCandidate();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // One "Yes" answer, for the single erasure.
    services.answers = {ui::Answer::Yes};
    services.onModal = [&](QDialog& dialog) {
        // The first modal is the duplicate search opened from the candidate window. Opening the
        // person's data window from it raises a nested modal, which the second branch of the same
        // handler takes.
        if (auto* search = dynamic_cast<DuplicateSearchWindow*>(&dialog)) {
            search->show();
            db::DataSet& found = search->result();
            // Moves to the row of key 900; it stops at the end if that row is absent.
            for (found.first(); !found.eof() && found.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger() != 900;)
                found.next();
            QTest::mouseClick(search->personDataButton, Qt::LeftButton);
            return 0;
        }
        auto& person = dynamic_cast<PersonDataWindow&>(dialog);
        QTest::mouseClick(person.eraseButton(), Qt::LeftButton);
        return dialog.result();
    };
    // The duplicates button is found by its object name.
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("duplicatesButton")), Qt::LeftButton);
    EXPECT_EQ(rowsOf(900), 0);
    // The duplicate keeps all eight of his rows.
    EXPECT_EQ(rowsOf(901), 8);
    // The candidate window drops the erased person.
    EXPECT_TRUE(window.dataSet().isEmpty());
}

TEST_F(PersonDataTest, TheRetentionWindowErasesTheListedCvsAndStopsWhenAsked)
{
    // 120 candidates without contact since 2021, 3 of them in a selection process.
    for (int i = 0; i < 120; ++i)
        database.exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATACADASTRO, SCPF) values (%1, 'Antigo %1', '2021-01-01', '%2')")
                          .arg(2000 + i)
                          .arg(100000000 + i));
    // The first three old candidates get selection entries, so they are anonymised instead of
    // erased.
    for (int i = 0; i < 3; ++i)
        database.exec(QStringLiteral("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, DTSELECAO) values (901, %1, '2021-02-01')").arg(2000 + i));
    // Candidates with keys up to 30 get a recent registration, so they fall outside the period;
    // the last check expects all 30 of them still present.
    database.exec(QStringLiteral("update TCANDIDATO set DTDATACADASTRO = '2026-11-01' where DWCANDIDATO <= 30"));
    RetentionWindow window(context());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Another period is looked at without changing the agency's setting, until its button.
    window.monthsBox()->setFocus();
    // Typing 6 and Return changes the period shown, but not the saved setting.
    window.monthsBox()->selectAll();
    QTest::keyClicks(window.monthsBox(), QStringLiteral("6"));
    QTest::keyClick(window.monthsBox(), Qt::Key_Return);
    EXPECT_EQ(persondata::retentionMonths(appDir), 24);
    ASSERT_TRUE(window.saveMonthsButton()->isEnabled());
    // Saving writes 6 months to the settings and disables the button until the period changes
    // again.
    QTest::mouseClick(window.saveMonthsButton(), Qt::LeftButton);
    EXPECT_EQ(persondata::retentionMonths(appDir), 6);
    EXPECT_FALSE(window.saveMonthsButton()->isEnabled());
    // All 120 old candidates are listed: 117 to erase and 3 to anonymise.
    EXPECT_EQ(window.candidates().recordCount(), 120);
    EXPECT_EQ(window.statusText(), QStringLiteral("120 CVs além do prazo"));
    // The preview fills in after the list, so the check retries until it appears.
    QTRY_VERIFY(window.preview()->text().contains(QStringLiteral("Antigo 2000")));

    // Stopped after the first batch: those done are gone, the others whole.
    services.answers = {ui::Answer::Yes};
    // Queued before the click. It fires inside the event loop the erasure runs, waits for the
    // progress dialog and clicks its buttons, which stops the run after the batch in progress.
    QTimer::singleShot(0, &window, [&window] {
        QTRY_VERIFY(window.findChild<QProgressDialog*>());
        auto* progress = window.findChild<QProgressDialog*>();
        for (QPushButton* b : progress->findChildren<QPushButton*>())
            QTest::mouseClick(b, Qt::LeftButton);
    });
    QTest::mouseClick(window.eraseAllButton(), Qt::LeftButton);
    ASSERT_EQ(services.questions.size(), 1);
    // The confirmation counts 117 erasures and 3 anonymisations, out of the 120.
    EXPECT_TRUE(services.questions.first().contains(QStringLiteral("117 cadastro(s)"))) << services.questions.first().toStdString();
    EXPECT_TRUE(services.questions.first().contains(QStringLiteral("3 ficam anonimizados")));
    const int erased = committed(QStringLiteral("select count(*) from TEXCLUSAOTITULAR")).toInt();
    // The stopped run finished one batch of 50 candidates, each given an erasure record.
    EXPECT_EQ(erased, 50);
    EXPECT_EQ(window.lastErasedCount(), 50);
    EXPECT_EQ(window.candidates().recordCount(), 70);
    // Of the 120, 50 were handled and 70 remain listed. The 3 anonymised ones were among the 50
    // and keep their rows, so 73 rows remain.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO where DWCANDIDATO >= 2000")).toInt(), 70 + 3);

    // The rest, to the end.
    services.answers = {ui::Answer::Yes};
    QTest::mouseClick(window.eraseAllButton(), Qt::LeftButton);
    // After the second run only the 3 anonymised rows remain.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO where DWCANDIDATO >= 2000")).toInt(), 3);
    EXPECT_EQ(window.candidates().recordCount(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO where DWCANDIDATO <= 30")).toInt(), 30);
}

// ---------------------------------------------------------------- the tool

class PersonToolTest : public PersonDataTest {
protected:
    // Runs the person tool on the fixture database and program folder with the given arguments
    // appended. It returns the exit code, or -1 when the process crashed or was killed. When
    // killAfterLines is 0 or more, the tool is killed once that many newline-ended lines have been
    // read.
    int runTool(const QStringList& args, QString* output = nullptr, int killAfterLines = -1)
    {
        database.connection().close();  // the embedded engine lets one process at a time open the file
        QProcess tool;
        tool.setWorkingDirectory(dir.path());
        tool.setProcessChannelMode(QProcess::MergedChannels);  // what it says, errors included
        tool.start(QStringLiteral(KORVANE_PERSON_TOOL),
                   QStringList{QStringLiteral("--database"), database.path(), QStringLiteral("--program-folder"), appDir} + args);
        // Counts the lines read so far and kills the process with SIGKILL once the count is
        // reached or no output arrives for 60 seconds.
        if (killAfterLines >= 0) {
            // Killed once it has reported that many committed batches.
            int lines = 0;
            while (lines < killAfterLines && tool.waitForReadyRead(60000))
                lines += int(tool.readAllStandardError().count('\n'));
            ::kill(pid_t(tool.processId()), SIGKILL);
        }
        // Up to two minutes for the tool to finish.
        tool.waitForFinished(120000);
        if (output)
            *output = QString::fromUtf8(tool.readAllStandardOutput());
        // A crash or a kill gives -1, apart from the tool's own exit codes.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
};

TEST_F(PersonToolTest, ShowsExportsAndErasesByCpfInAnyFormat)
{
    const Person p = addPerson(900, str("Joana Ribeiro Dantas"), QStringLiteral("529.982.247-25"), QStringLiteral("joana@example.com"),
                               QStringLiteral("3322-1100"), false);
    QString out;
    // "show" finds him by his CPF as bare digits and prints his name and CV path.
    ASSERT_EQ(runTool({QStringLiteral("show"), QStringLiteral("52998224725")}, &out), 0);
    EXPECT_TRUE(out.contains(p.name)) << out.toStdString();
    EXPECT_TRUE(out.contains(p.cvPath));
    const QString zip = dir.filePath(QStringLiteral("joana.zip"));
    // "export" takes the CPF as written and a target archive path.
    ASSERT_EQ(runTool({QStringLiteral("export"), QStringLiteral("529.982.247-25"), zip}, &out), 0) << out.toStdString();
    EXPECT_TRUE(readZip(zip).count(QStringLiteral("dados.json")));
    // Not on a terminal and without --yes: nothing is erased.
    EXPECT_EQ(runTool({QStringLiteral("erase"), QStringLiteral("900")}), 1);
    EXPECT_EQ(rowsOf(900), 8);
    // The CPF with spaces and --yes erase him; a run without --yes off a terminal has just exited
    // with 1 and erased nothing.
    ASSERT_EQ(runTool({QStringLiteral("erase"), QStringLiteral("529 982 247 25"), QStringLiteral("--yes")}, &out), 0) << out.toStdString();
    // The export holds his name, so it would count as a trace in the test folder.
    QFile::remove(zip);  // his export, which the agency handed over
    EXPECT_EQ(rowsOf(900), 0);
    EXPECT_EQ(tracesOf(p), QStringList{});
    // "show" on an erased key exits with 1 and says when he was erased.
    EXPECT_EQ(runTool({QStringLiteral("show"), QStringLiteral("900")}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("candidate 900 were erased on"))) << out.toStdString();
    // A period of 0 months is refused as a usage error with exit code 2.
    EXPECT_EQ(runTool({QStringLiteral("retention"), QStringLiteral("--months"), QStringLiteral("0")}, &out), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("--months takes a whole number"))) << out.toStdString();
}

// Killed in the middle of erasing 1,000 candidates: each is whole or gone, never half.
TEST_F(PersonToolTest, AKillDuringALargeErasureLeavesEachCandidateWholeOrGone)
{
    // A separate database with 1,000 candidates, each with child rows.
    testing_support::TestDatabase big{1000};
    // Counts only the child tables, since an erased candidate's own row may remain in anonymised
    // form.
    const auto rowsIn = [&big](int key) {
        int rows = 0;
        for (const char* table : {"TCANDIDATOCURSO", "TCANDIDATOEMPREGO", "TCANDIDATOFUNCAO", "TCANDIDATOAVALIACAO", "TCANDIDATOINFDIN"})
            rows += big.scalar(QStringLiteral("select count(*) from %1 where DWCANDIDATO = %2").arg(QLatin1String(table)).arg(key)).toInt();
        return rows;
    };
    std::map<int, int> before;
    // His child rows before the run, to compare with what is left afterwards.
    for (int key = 1; key <= 1000; ++key)
        before[key] = rowsIn(key);
    // Closed so the tool, running as another process, can open the file.
    big.connection().close();

    QProcess tool;
    // Progress is printed on standard error, one line per committed batch.
    tool.setReadChannel(QProcess::StandardError);  // where the progress goes
    tool.start(QStringLiteral(KORVANE_PERSON_TOOL), {QStringLiteral("--database"), big.path(), QStringLiteral("retention"),
                                                     QStringLiteral("--months"), QStringLiteral("1"), QStringLiteral("--erase"),
                                                     QStringLiteral("--yes"), QStringLiteral("--progress")});
    int lines = 0;
    // Waits for three progress lines, so at least three batches are committed before the kill.
    while (lines < 3 && tool.waitForReadyRead(60000))
        lines += int(tool.readAllStandardError().count('\n'));
    ASSERT_GE(lines, 3) << "the tool reported no progress";
    ::kill(pid_t(tool.processId()), SIGKILL);
    // After SIGKILL the tool has no chance to finish a batch; only committed work remains.
    tool.waitForFinished(30000);

    int gone = 0, whole = 0;
    for (const auto& [key, rows] : before) {
        // An erasure record marks the candidate as handled.
        const bool erased = big.scalar(QStringLiteral("select count(*) from TEXCLUSAOTITULAR where DWCANDIDATO = %1").arg(key)).toInt() > 0;
        const int left = rowsIn(key);
        if (erased) {
            EXPECT_EQ(left, 0) << key;
            const QString name = big.scalar(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = %1").arg(key)).toString();
            // An erased candidate's own row is either gone (empty name) or carries the anonymous
            // name.
            EXPECT_TRUE(name.isEmpty() || name == persondata::anonymousName()) << key;
            ++gone;
        } else {
            EXPECT_EQ(left, rows) << key;
            // A candidate not handled still has his row and all his child rows.
            EXPECT_FALSE(big.scalar(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = %1").arg(key)).isNull()) << key;
            ++whole;
        }
    }
    // Both counts are positive, so the kill landed in the middle of the run.
    EXPECT_GT(gone, 0);
    EXPECT_GT(whole, 0);
}
