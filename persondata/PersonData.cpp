/*
 * Gathers what the database and the program's files hold about one candidate, as labelled sections
 * of rows. collect reads his TCANDIDATO row and then each part's rows through Statements, a cache
 * of prepared queries keyed by their SQL. Stored codes are turned into the words the windows show,
 * and the consent and change-log parts are read only where their tables exist. From the sections
 * it then takes identity, dates and the anonymised flag, and lists his files: those his row names,
 * his merged documents, and the kept messages and import-log blocks that FileIndex finds by CPF or
 * e-mail. Files another candidate also claims are marked as kept.
 */
#include "persondata/PersonData.h"

#include "core/ChangeLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace persondata {

namespace {

QString str(const char* text) { return QString::fromUtf8(text); }

/// How a stored value is shown: as it stands, or its code turned into the word the windows show.
using Decoder = std::function<QVariant(const QVariant&)>;

Decoder codeList(const QStringList& words)
{
    // Codes are 1-based: with {Masculino, Feminino}, code 2 gives Feminino. A null stays null, and
    // 0, 3 or a non-number are returned unchanged.
    return [words](const QVariant& v) -> QVariant {
        if (v.isNull())
            return v;
        bool ok = false;
        const int code = v.toInt(&ok);
        return ok && code >= 1 && code <= words.size() ? QVariant(words.at(code - 1)) : v;
    };
}

Decoder yesNo()
{
    // The comparison ignores case and surrounding spaces, so " s " gives Sim; any other value is
    // returned as it stands.
    return [](const QVariant& v) -> QVariant {
        const QString t = v.toString().trimmed().toUpper();
        if (t == QLatin1String("S"))
            return str("Sim");
        if (t == QLatin1String("N"))
            return str("Não");
        return v;
    };
}

// name is the query's column. label is what later code looks values up by through valueOf, so
// renaming a label breaks those lookups. decode is optional.
struct Column {
    const char* name;
    const char* label;
    Decoder decode = {};
};

QVariant cleaned(const QVariant& v)
{
    // CHAR columns come padded; a blank text is no value.
    if (v.typeId() != QMetaType::QString)
        return v;
    QString t = v.toString();
    // Only trailing spaces are chopped, and leading spaces are kept: "Ana  " becomes "Ana", "   "
    // becomes null, and non-text values pass unchanged.
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t);
}

/// Runs `sql` with the candidate's key as its one parameter and reads each row's columns.
QList<Row> readRows(Statements& statements, const QString& sql, int candidate, const std::vector<Column>& columns)
{
    db::Query& q = statements.get(sql);
    // Every SQL passed in must use the parameter :k.
    q.paramByName(QStringLiteral("k")).setAsInteger(candidate);
    QList<Row> rows;
    for (q.open(); !q.eof(); q.next()) {
        Row row;
        for (const Column& c : columns) {
            const QVariant stored = cleaned(q.fieldByName(QString::fromLatin1(c.name)).value());
            const QVariant shown = c.decode ? c.decode(stored) : stored;
            // The third member tells whether decoding changed the value: BYSEXO 2 gives Feminino
            // with true, while an out-of-range code gives false.
            row.append({str(c.label), shown, shown != stored});
        }
        rows.append(row);
    }
    q.close();
    return rows;
}

bool relationExists(Statements& statements, const QString& name)
{
    // The name is looked up in the engine's catalogue of relations, so it must be written as the
    // catalogue stores it.
    db::Query& q = statements.get(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :n"));
    q.paramByName(QStringLiteral("n")).setAsString(name);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

const QStringList& maritalStatuses()
{
    // The order fixes the codes: 1 is Solteiro and 6 is Companheiro.
    static const QStringList words = {str("Solteiro"), str("Casado"), str("Viúvo"), str("Separado Jud."), str("Divorciado"),
                                      str("Companheiro")};
    return words;
}

const QStringList& licenceCategories()
{
    // Code 1 is A and code 19 is CDE, by position in this list.
    static const QStringList words = QStringLiteral("A;B;C;D;E;AB;AC;AD;AE;BC;BD;BE;CD;CE;ABC;ABD;ACD;BCD;CDE").split(QLatin1Char(';'));
    return words;
}

std::vector<Column> personalColumns()
{
    // The rows' values keep this order. takeIdentity, takeDates and addFiles find the fields by
    // these labels.
    return {
        {"DWCANDIDATO", "Código"},
        {"SNOME", "Nome"},
        {"DTDATANASC", "Data de Nascimento"},
        {"BYSEXO", "Sexo", codeList({str("Masculino"), str("Feminino")})},
        {"BYESTCIVIL", "Estado Civil", codeList(maritalStatuses())},
        {"SENDERECO", "Endereço"},
        {"SBAIRRO", "Bairro"},
        {"SCIDADE", "Cidade"},
        {"SUF", "UF"},
        {"SCEP", "CEP"},
        {"SDDD1", "DDD"},
        {"SFONE1", "Fone"},
        {"SDDD2", "DDD 2"},
        {"SFONE2", "Fone 2"},
        {"SPESSOARECADO", "Pessoa Recado"},
        {"SEMAIL", "Email"},
        {"SCPF", "CPF"},
        {"SRG", "RG"},
        {"SRGORGEMISSOR", "Org.Emissor"},
        {"SCARTPROF", "Cart Profissional"},
        {"SCTPS", "CTPS"},
        {"BYCATEGHABILIT", "Habilitação", codeList(licenceCategories())},
        {"SINDICADOPOR", "Indicado por"},
        {"SAREAPRETEND", "Área Pretendida"},
        {"SDESCRFORMARECEB", "Forma de Recebimento"},
        {"DTDATACADASTRO", "Data de Cadastro"},
        {"BTRABALHANDO", "Recolocado?", yesNo()},
        {"SINFCOMPL", "Informações complementares"},
        {"SPATHFOTO", "Foto (arquivo)"},
        {"SPATHCV", "Currículum vitae (arquivo)"},
        {"MCOMPETENCIA", "Competências / conhecimentos"},
        {"SGOSTACRIANCA", "Gosta de Crianças?", yesNo()},
        {"SGOSTAANIMAIS", "Gosta de Animais?", yesNo()},
        {"SFUMANTE", "Fumante?", yesNo()},
        {"SCORPELE", "Cor"},
    };
}

const QRegularExpression& cpfPattern()
{
    // Eleven digits, written together or as ###.###.###-## (any of the marks left out), not
    // inside a longer number.
    static const QRegularExpression re(QStringLiteral("(?<![0-9])([0-9]{3})[. ]?([0-9]{3})[. ]?([0-9]{3})[-. ]?([0-9]{2})(?![0-9])"));
    // Both "123.456.789-01" and "12345678901" match, and both yield the same eleven digits.
    return re;
}

const QRegularExpression& emailPattern()
{
    // The top-level part must have at least two letters.
    static const QRegularExpression re(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"));
    return re;
}

QString lowerEmail(const QString& email) { return email.trimmed().toLower(); }

/// Whether a file or block names the person: by his CPF, or by his e-mail when it names no CPF
/// (an e-mail alone is weaker: a message's headers name the agency's and others' addresses).
bool matches(const QStringList& cpfs, const QStringList& emails, const QString& cpf, const QString& email)
{
    // For example, a file naming CPF X and e-mail E does not match a person with CPF Y and e-mail
    // E, because the file names a CPF.
    if (!cpf.isEmpty() && cpfs.contains(cpf))
        return true;
    return cpfs.isEmpty() && !email.isEmpty() && emails.contains(lowerEmail(email));
}

/// The files of one kept message: its CV texts, its ".eml" and its note share a name.
QStringList keptMessageFiles(const QString& path)
{
    QString base = path;
    // The bare name, its .eml and its .txt all reduce to one base: for m.eml the base is m, and m,
    // m.eml and m.txt are listed where they exist.
    for (const QLatin1String suffix : {QLatin1String(".eml"), QLatin1String(".txt")})
        if (base.endsWith(suffix))
            base.chop(suffix.size());
    QStringList files;
    for (const QString& f : {base, base + QStringLiteral(".eml"), base + QStringLiteral(".txt")})
        if (QFileInfo(f).isFile())
            files << f;
    return files;
}

/// The blocks of an import log: each message's lines end with an empty line.
QList<LogBlock> readLogBlocks(const QString& path)
{
    QFile f(path);
    QList<LogBlock> blocks;
    if (!f.open(QIODevice::ReadOnly))
        return blocks;
    LogBlock current{path, {}};
    // A trailing '\r' is dropped from each line, so CRLF logs split the same way.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty()) {
            if (!current.lines.isEmpty())
                blocks.append(current);
            current.lines.clear();
        } else {
            current.lines.append(line);
        }
    }
    // A last block without a closing empty line is still kept.
    if (!current.lines.isEmpty())
        blocks.append(current);
    return blocks;
}

QStringList filesIn(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    // Only files matching the program's fixed name prefix are read, and only plain files, not
    // folders.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("KorvaneWeb_*")}, QDir::Files))
        out.append(info.absoluteFilePath());
    return out;
}

} // namespace

QString anonymousName() { return str("Titular anonimizado"); }

Places Places::ofProgram(const QString& appDir)
{
    Places p;
    const QString dir = QDir(appDir).absolutePath();
    // Kept messages are looked for in the program's folder and in its reimportados subfolder.
    p.keptMessageFolders = {dir, dir + QStringLiteral("/reimportados")};
    QStringList logs = {QDir::current().absoluteFilePath(QStringLiteral("KRVLinkDB.txt")), dir + QStringLiteral("/KRVLinkDB.txt")};
    // When the working directory is the program's folder, the two log paths are the same and the
    // log is read only once.
    logs.removeDuplicates();
    p.importLogs = logs;
    return p;
}

QString fileKindName(PersonFile::Kind kind)
{
    switch (kind) {
    case PersonFile::Kind::Cv: return str("Currículo");
    case PersonFile::Kind::Photo: return str("Foto");
    case PersonFile::Kind::MergedDocument: return str("Documento mesclado");
    case PersonFile::Kind::KeptMessage: return str("Mensagem guardada pelo KRVLink");
    }
    // This is reached only for a value outside the four kinds, and gives an empty name.
    return {};
}

QString cpfDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}

QString formattedCpf(const QString& text)
{
    const QString d = cpfDigits(text);
    // Anything that is not eleven digits is returned trimmed, as typed.
    if (d.size() != 11)
        return text.trimmed();
    return d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') + d.right(2);
}

void findIdentifiers(const QString& text, QStringList* cpfs, QStringList* emails)
{
    for (auto it = cpfPattern().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The four groups join into eleven bare digits. Repeats are skipped, and the first-seen
        // order is kept.
        const QString digits = m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4);
        if (!cpfs->contains(digits))
            cpfs->append(digits);
    }
    for (auto it = emailPattern().globalMatch(text); it.hasNext();) {
        const QString e = lowerEmail(it.next().captured(0));
        if (!emails->contains(e))
            emails->append(e);
    }
}

std::vector<int> candidatesWithCpf(Statements& statements, const QString& cpf, bool anyWriting)
{
    std::vector<int> found;
    const QString digits = cpfDigits(cpf);
    // A text without exactly eleven digits finds no one, and no query is run.
    if (digits.size() != 11)
        return found;
    // The index answers the two ways the program writes a CPF; a scan, any other way. The few
    // found are sorted afterwards, not read in the order of the key's index (a walk of it all).
    db::Query& q = statements.get(QStringLiteral("select DWCANDIDATO from TCANDIDATO where SCPF in (:f, :d) order by DWCANDIDATO + 0"));
    q.paramByName(QStringLiteral("f")).setAsString(formattedCpf(digits));
    q.paramByName(QStringLiteral("d")).setAsString(digits);
    for (q.open(); !q.eof(); q.next())
        found.push_back(q.field(0).asInteger());
    q.close();
    // With anyWriting false, the search stops after the indexed lookup. findCandidates passes
    // true; markSharedFiles passes false.
    if (!found.empty() || !anyWriting)
        return found;
    // The stored CPF is stripped of dots, dashes, spaces and slashes before comparing, e.g. "123
    // 456 789/01" matches.
    db::Query& scan = statements.get(QStringLiteral("select DWCANDIDATO from TCANDIDATO "
                                                    "where replace(replace(replace(replace(SCPF, '.', ''), '-', ''), ' ', ''), '/', '') = :d "
                                                    "order by DWCANDIDATO"));
    scan.paramByName(QStringLiteral("d")).setAsString(digits);
    for (scan.open(); !scan.eof(); scan.next())
        found.push_back(scan.field(0).asInteger());
    scan.close();
    return found;
}

std::vector<int> findCandidates(db::Connection& connection, db::Transaction& transaction, const QString& codeOrCpf)
{
    const QString text = codeOrCpf.trimmed();
    bool isCode = false;
    const int code = text.toInt(&isCode);
    // Text that parses as a number of at most 9 characters is a code: "123" is code 123.
    // "12345678901" and "123.456.789-01" are taken as CPFs.
    if (!isCode || text.size() > 9) {
        Statements statements(connection, transaction);
        return candidatesWithCpf(statements, text, true);
    }
    std::vector<int> found;
    db::Query q(&connection, &transaction);
    q.setSql(QStringLiteral("select DWCANDIDATO from TCANDIDATO where DWCANDIDATO = :k"));
    q.paramByName(QStringLiteral("k")).setAsInteger(code);
    q.open();
    // The result is the code itself when its row exists, and empty otherwise.
    if (!q.eof())
        found.push_back(code);
    q.close();
    return found;
}

// The presence of TEXCLUSAOTITULAR is taken to mean the whole set of person-data tables is there.
bool hasPersonDataTables(Statements& statements) { return relationExists(statements, QStringLiteral("TEXCLUSAOTITULAR")); }

bool hasPersonDataTables(db::Connection& connection, db::Transaction& transaction)
{
    Statements statements(connection, transaction);
    return hasPersonDataTables(statements);
}

// ---------------------------------------------------------------- Statements

Statements::Statements(db::Connection& connection, db::Transaction& transaction) : m_connection(connection), m_transaction(transaction) {}

Statements::~Statements() = default;

db::Query& Statements::get(const QString& sql)
{
    // The first use of an SQL text creates an empty slot and prepares the query once. The query
    // lives on the heap, so the returned reference stays valid until Statements is destroyed.
    // Callers share it, so they set every parameter and close it after use.
    std::unique_ptr<db::Query>& q = m_queries[sql];
    if (!q) {
        q = std::make_unique<db::Query>(&m_connection, &m_transaction);
        q->setSql(sql);
        q->prepare();
    }
    return *q;
}

// ---------------------------------------------------------------- FileIndex

FileIndex::FileIndex(Places places) : m_places(std::move(places)) {}

void FileIndex::load()
{
    // The scan runs once per index, so files written after the first lookup are not seen by this
    // index.
    if (m_loaded)
        return;
    m_loaded = true;
    QSet<QString> seen;
    for (const QString& folder : m_places.keptMessageFolders)
        for (const QString& path : filesIn(folder)) {
            // A path found under two listed folders is read only once.
            if (seen.contains(path))
                continue;
            seen.insert(path);
            QFile f(path);
            // An unreadable file is skipped without error.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            KeptFile kept{path, {}, {}};
            // A kept message may be in Latin-1 (old web forms): the digits and addresses read
            // the same either way.
            findIdentifiers(QString::fromLatin1(f.readAll()), &kept.cpfs, &kept.emails);
            // Files naming no CPF and no e-mail are dropped, since they can match no one.
            if (!kept.cpfs.isEmpty() || !kept.emails.isEmpty())
                m_kept.push_back(std::move(kept));
        }
    for (const QString& log : m_places.importLogs)
        for (const LogBlock& b : readLogBlocks(log)) {
            Block block{b, {}, {}};
            // The block's lines are searched as one text, joined by line breaks.
            findIdentifiers(b.lines.join(QLatin1Char('\n')), &block.cpfs, &block.emails);
            if (!block.cpfs.isEmpty() || !block.emails.isEmpty())
                m_blocks.push_back(std::move(block));
        }
}

QStringList FileIndex::keptMessagesOf(const QString& cpf, const QString& email)
{
    load();
    QStringList out;
    for (const KeptFile& k : m_kept)
        if (matches(k.cpfs, k.emails, cpfDigits(cpf), email))
            for (const QString& f : keptMessageFiles(k.path))
                if (!out.contains(f))
                    out.append(f);
    return out;
}


QList<LogBlock> FileIndex::logBlocksOf(const QString& cpf, const QString& email)
{
    load();
    QList<LogBlock> out;
    for (const Block& b : m_blocks)
        if (matches(b.cpfs, b.emails, cpfDigits(cpf), email))
            out.append(b.block);
    return out;
}

// ---------------------------------------------------------------- collect

namespace {

QVariant valueOf(const Row& row, const QString& label)
{
    // The first value with the label wins. A missing label gives an invalid QVariant, so text()
    // returns an empty string.
    for (const Value& v : row)
        if (v.label == label)
            return v.value;
    return {};
}

QString text(const Row& row, const QString& label) { return valueOf(row, label).toString(); }

QDate newest(std::initializer_list<QDate> dates)
{
    QDate out;
    // Invalid dates are ignored; when all are invalid, the result is an invalid date.
    for (const QDate& d : dates)
        if (d.isValid() && (!out.isValid() || d > out))
            out = d;
    return out;
}

QDate newestIn(const QList<Row>& rows, const QString& label)
{
    QDate out;
    for (const Row& r : rows)
        for (const Value& v : r)
            if (v.label == label && v.value.toDate().isValid())
                out = newest({out, v.value.toDate()});
    return out;
}

} // namespace

std::optional<PersonData> collect(db::Connection& connection, db::Transaction& transaction, int candidate, FileIndex& fileIndex)
{
    Statements statements(connection, transaction);
    return collect(statements, candidate, fileIndex);
}

std::optional<PersonData> collect(db::Connection& connection, int candidate, FileIndex& fileIndex)
{
    std::optional<PersonData> person;
    // Without a transaction from the caller, the reading runs in one of its own, committed at the
    // end.
    inOwnTransaction(connection, [&](db::Transaction& t) { person = collect(connection, t, candidate, fileIndex); });
    return person;
}

void inOwnTransaction(db::Connection& connection, const std::function<void(db::Transaction&)>& work)
{
    db::Transaction transaction(&connection);
    // Read committed, with a lock wait of kLockWaitSeconds, so a row held by another transaction
    // waits only that long.
    transaction.setIsolation(db::Transaction::Isolation::ReadCommitted);
    transaction.setLockTimeout(kLockWaitSeconds);
    transaction.start();
    try {
        // The transaction commits only if the work returns. Any exception rolls it back while it
        // is active and is rethrown unchanged.
        work(transaction);
        transaction.commit();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollback();
        throw;
    }
}

namespace {

/// One part of a person's records: its rows read from his own table outwards.
struct Part {
    const char* key;
    const char* title;
    const char* sql;  // one parameter, :k, the candidate's code
    std::vector<Column> columns;
};

// Each part is read from the candidate's own rows outwards (left joins): a catalog (the vacancies,
// the functions) never leads the plan, which would walk it whole for every person. A few rows are
// sorted after they are found ("+ 0"): ordered by a key's index instead, the engine would walk
// that whole index (the change log's) to pick them out.
const std::vector<Part>& recordParts()
{
    // Each key names its section for sectionOf; takeDates and addFiles depend on the keys of the
    // parts they read. The titles are what the sections are shown as.
    static const std::vector<Part> parts = {
        {"formacao_escolar", "Formação Escolar",
         "select cc.*, g.SDESCRGRAU, cu.SNOMECURSO from TCANDIDATOCURSO cc "
         "left join TGRAUINSTRUCAO g on g.BYGRAUINSTRUCAO = cc.BYGRAUINSTRUCAO left join TCURSOS cu on cu.DWCURSOS = cc.DWCURSO "
         "where cc.DWCANDIDATO = :k order by cc.DTINICIO, cc.DWCONTADOR",
         {{"SENTIDADE", "Instituição de Ensino"},
          {"SDESCRGRAU", "Grau de Instrução"},
          {"SNOMECURSO", "Curso"},
          {"BYSITUACAO", "Situação", codeList({str("Concluído"), str("Não Concluído"), str("Cursando")})},
          {"DTINICIO", "Início"},
          {"DTTERMINO", "Término"},
          {"SCARGAHORARIA", "Carga Horária"}}},
        {"experiencia_profissional", "Experiência Profissional",
         "select * from TCANDIDATOEMPREGO where DWCANDIDATO = :k order by DTENTRADA",
         {{"SNOMEEMPRESA", "Empresa"},
          {"SCARGO", "Cargo"},
          {"DTENTRADA", "Entrada"},
          {"DTSAIDA", "Saída"},
          {"BYMOTIVOSAIDA", "Motivo da Saída",
           codeList({str("Demissão sem justa causa"), str("Demissão por justa causa"), str("Pedido de demissão"), str("Temporário")})},
          {"SATIVIDADES", "Atividades"}}},
        {"funcao_pretendida", "Função Pretendida",
         "select f.SDESCRFUNCAO from TCANDIDATOFUNCAO cf left join TFUNCAO f on f.WFUNCAO = cf.WFUNCAO "
         "where cf.DWCANDIDATO = :k order by f.SDESCRFUNCAO",
         {{"SDESCRFUNCAO", "Função"}}},
        {"teste_entrevista", "Teste/Entrevista",
         "select a.*, t.SDESCRPRETESE from TCANDIDATOAVALIACAO a left join TPRETESTE t on t.WPRETESTE = a.WPRETESTE "
         "where a.DWCANDIDATO = :k order by a.DTAVALIACAO, a.BYTIPO",
         {{"BYTIPO", "Tipo", codeList({str("Entrevista"), str("Teste")})},
          {"DTAVALIACAO", "Data"},
          {"SDESCRPRETESE", "Pré-Teste"},
          {"WFUNCIONARIO", "Funcionário"},
          {"BYRESULTADO", "Resultado", codeList({str("Aprovado"), str("Reprovado"), str("Reanalisar")})},
          {"MAVALIACAO", "Avaliação"}}},
        {"informacoes_adicionais", "Inform.Adicionais",
         "select g.SNOMEGRUPO, c.SNOMECAMPO, v.SVALORCAMPO from TCANDIDATOINFDIN v "
         "left join TCONFIGINFDIN c on c.DWCAMPOINFDIN = v.DWCAMPOINFDIN left join TGRUPOINFDIN g on g.WGRUPO = c.BYGRUPOINFDIN "
         "where v.DWCANDIDATO = :k order by g.SNOMEGRUPO, c.SNOMECAMPO",
         {{"SNOMEGRUPO", "Grupo"}, {"SNOMECAMPO", "Campo"}, {"SVALORCAMPO", "Valor"}}},
        {"processo_seletivo", "Processo Seletivos",
         "select v.SDESCRVAGA, e.SNOMEFANTASIA, vc.DTSELECAO, s.SDESCRSTATUS, vc.SINFCOMPL from TVAGACANDIDATO vc "
         "left join TVAGA v on v.DWVAGA = vc.DWVAGA left join TEMPRESA e on e.DWEMPRESA = v.DWEMPRESA "
         "left join TVAGACANDSTATUS s on s.BYSTATUS = vc.BYSTATUS where vc.DWCANDIDATO = :k order by vc.DTSELECAO, v.SDESCRVAGA",
         {{"SDESCRVAGA", "Vaga"},
          {"SNOMEFANTASIA", "Empresa"},
          {"DTSELECAO", "Data da Seleção"},
          {"SDESCRSTATUS", "Situação"},
          {"SINFCOMPL", "Informações complementares"}}},
    };
    return parts;
}

const Part& consentPart()
{
    // This query has no order by, and takeDates reads only its first row.
    static const Part part = {"consentimento", "Consentimento", "select * from TCONSENTIMENTO where DWCANDIDATO = :k",
                              {{"DTCONSENTIMENTO", "Data do Consentimento"}, {"DTRECEBIMENTOWEB", "Recebido pela Web em"}}};
    return part;
}

const Part& changeLogPart()
{
    static const Part part = {"registro_alteracoes", "Registro de Alterações",
                              "select DTMOMENTO, SOPERADOR, STABELA, SOPERACAO from TLOGALTERACAO where DWCANDIDATO = :k order by DWLOG + 0",
                              {{"DTMOMENTO", "Momento"},
                               {"SOPERADOR", "Operador"},
                               {"STABELA", "Registro",
                                [](const QVariant& v) -> QVariant { return changelog::recordName(v.toString().trimmed()); }},
                               {"SOPERACAO", "Operação", [](const QVariant& v) -> QVariant {
                                    const QString op = v.toString().trimmed();
                                    // I, U and D become words; any other operation code is shown
                                    // as stored.
                                    return op == QLatin1String("I")   ? str("Inclusão")
                                           : op == QLatin1String("U") ? str("Alteração")
                                           : op == QLatin1String("D") ? str("Exclusão")
                                                                      : v;
                                }}}};
    return part;
}

Section readPart(Statements& statements, const Part& part, int candidate)
{
    return {QString::fromLatin1(part.key), str(part.title), readRows(statements, QString::fromUtf8(part.sql), candidate, part.columns)};
}

const Section* sectionOf(const PersonData& p, const char* key)
{
    // A key with no section gives nullptr.
    for (const Section& s : p.sections)
        if (s.key == QLatin1String(key))
            return &s;
    return nullptr;
}

/// Who he is, from his own row: name, CPF, e-mail, phones.
void takeIdentity(PersonData& p, const Row& me)
{
    p.name = text(me, str("Nome"));
    p.cpf = text(me, str("CPF"));
    p.email = text(me, str("Email"));
    // A phone is added only when its number is set. DDD "11" with "5555-1234" gives "11
    // 5555-1234"; without a DDD, the trim leaves "5555-1234".
    for (const auto& [ddd, phone] : {std::pair{str("DDD"), str("Fone")}, std::pair{str("DDD 2"), str("Fone 2")}})
        if (!text(me, phone).isEmpty())
            p.phones.append((text(me, ddd) + QLatin1Char(' ') + text(me, phone)).trimmed());
}

/// The consent (the operator's date, else the web receipt), the last contact, and whether he
/// was anonymised before.
void takeDates(Statements& statements, PersonData& p, bool personTables)
{
    QDate consent, receipt;
    if (const Section* s = sectionOf(p, "consentimento"); s && !s->rows.isEmpty()) {
        consent = valueOf(s->rows.first(), str("Data do Consentimento")).toDate();
        receipt = valueOf(s->rows.first(), str("Recebido pela Web em")).toDate();
    }
    p.consentGiven = consent;
    p.webReceipt = receipt;
    // The operator's date wins when it is valid; otherwise the web receipt date is used.
    p.consent = consent.isValid() ? consent : receipt;
    // This relies on collect having appended dados_pessoais, teste_entrevista and
    // processo_seletivo before calling, which it always does.
    p.lastContact = newest({valueOf(sectionOf(p, "dados_pessoais")->rows.first(), str("Data de Cadastro")).toDate(), consent, receipt,
                            newestIn(sectionOf(p, "teste_entrevista")->rows, str("Data")),
                            newestIn(sectionOf(p, "processo_seletivo")->rows, str("Data da Seleção"))});
    p.selectionEntries = int(sectionOf(p, "processo_seletivo")->rows.size());
    if (!personTables)
        return;
    // Anonymised is what his row is now, not only what was once recorded: data typed back in
    // makes him a person to erase again.
    db::Query& erasures = statements.get("select 1 from TEXCLUSAOTITULAR where DWCANDIDATO = :k and SMODO = 'A'");
    erasures.paramByName(QStringLiteral("k")).setAsInteger(p.candidate);
    erasures.open();
    // Both are needed: an erasure row in mode 'A', and the current name equal to anonymousName().
    p.anonymised = !erasures.eof() && p.name == anonymousName();
    erasures.close();
}

void addFile(PersonData& p, PersonFile::Kind kind, const QString& path, int otherCandidates = 0)
{
    // Blank paths are ignored, and a path is listed once, under the first kind it came with: a CV
    // that is also the photo stays a CV.
    if (path.trimmed().isEmpty())
        return;
    for (const PersonFile& f : std::as_const(p.files))
        if (f.path == path)
            return;
    PersonFile file;
    file.kind = kind;
    file.path = path;
    file.exists = QFileInfo(path).isFile();
    file.otherCandidates = otherCandidates;
    p.files.append(file);
}

/// His files: those his row points to, the documents merged for him, the kept messages and the
/// import-log blocks naming him.
void addFiles(Statements& statements, PersonData& p, FileIndex& fileIndex, bool personTables)
{
    const Row& me = sectionOf(p, "dados_pessoais")->rows.first();
    addFile(p, PersonFile::Kind::Cv, text(me, str("Currículum vitae (arquivo)")));
    addFile(p, PersonFile::Kind::Photo, text(me, str("Foto (arquivo)")));
    if (personTables) {
        // The subquery counts all candidates of the document, so a document merged for three
        // candidates gives otherCandidates 2.
        db::Query& docs = statements.get("select d.SCAMINHO, (select count(*) from TDOCUMENTOCANDIDATO o where o.DWDOCUMENTO = d.DWDOCUMENTO) "
                                         "from TDOCUMENTOCANDIDATO dc left join TDOCUMENTO d on d.DWDOCUMENTO = dc.DWDOCUMENTO "
                                         "where dc.DWCANDIDATO = :k order by dc.DWDOCUMENTO + 0");
        docs.paramByName(QStringLiteral("k")).setAsInteger(p.candidate);
        for (docs.open(); !docs.eof(); docs.next())
            addFile(p, PersonFile::Kind::MergedDocument, docs.field(0).asString(), docs.field(1).asInteger() - 1);
        docs.close();
    }
    for (const QString& kept : fileIndex.keptMessagesOf(p.cpf, p.email))
        addFile(p, PersonFile::Kind::KeptMessage, kept);
    // The import-log blocks are kept on the person, apart from his files.
    p.importLogBlocks = fileIndex.logBlocksOf(p.cpf, p.email);
}

/// A file another candidate's row points to, or a copy naming a CPF another candidate also has,
/// belongs to that candidate too: an erasure leaves it.
void markSharedFiles(Statements& statements, PersonData& p)
{
    db::Query& others =
        statements.get("select first 1 DWCANDIDATO from TCANDIDATO where DWCANDIDATO <> :k and (SPATHCV = :p or SPATHFOTO = :p)");
    for (PersonFile& f : p.files) {
        // Only the CV and the photo are compared with other rows; merged documents carry their own
        // count of other candidates.
        if (f.kind != PersonFile::Kind::Cv && f.kind != PersonFile::Kind::Photo)
            continue;
        others.paramByName(QStringLiteral("k")).setAsInteger(p.candidate);
        others.paramByName(QStringLiteral("p")).setAsString(f.path);
        others.open();
        if (!others.eof())
            f.keptBecause = QCoreApplication::translate("persondata", "também é o arquivo do candidato %1").arg(others.field(0).asInteger());
        others.close();
    }
    // Without a CPF, kept messages are not checked against other candidates.
    if (p.cpf.isEmpty())
        return;
    std::vector<int> sameCpf = candidatesWithCpf(statements, p.cpf, false);
    // His own key is removed. With anyWriting false, only the two indexed writings of the CPF are
    // searched.
    std::erase(sameCpf, p.candidate);
    if (!sameCpf.empty())
        for (PersonFile& f : p.files)
            if (f.kind == PersonFile::Kind::KeptMessage)
                f.keptBecause = QCoreApplication::translate("persondata", "o candidato %1 tem o mesmo CPF").arg(sameCpf.front());
}

} // namespace

std::optional<PersonData> collect(Statements& statements, int candidate, FileIndex& fileIndex)
{
    // His row is joined to TFORMARECEB for the text shown as Forma de Recebimento.
    const QList<Row> personal = readRows(statements,
                                         QStringLiteral("select c.*, f.SDESCRFORMARECEB from TCANDIDATO c "
                                                        "left join TFORMARECEB f on f.WFORMARECEB = c.WFORMARECEB where c.DWCANDIDATO = :k"),
                                         candidate, personalColumns());
    // With no row for the key, the result is empty and nothing else is read.
    if (personal.isEmpty())
        return std::nullopt;
    PersonData p;
    p.candidate = candidate;
    takeIdentity(p, personal.first());
    // The sections keep this order: personal data, then the parts of recordParts, then consent and
    // the change log where their tables exist.
    p.sections.append({QStringLiteral("dados_pessoais"), str("Dados Pessoais"), personal});
    for (const Part& part : recordParts())
        p.sections.append(readPart(statements, part, candidate));
    const bool personTables = hasPersonDataTables(statements);
    if (personTables)
        p.sections.append(readPart(statements, consentPart(), candidate));
    if (relationExists(statements, QStringLiteral("TLOGALTERACAO")))
        p.sections.append(readPart(statements, changeLogPart(), candidate));
    // takeDates runs after every section is appended, because it reads them. addFiles uses the CPF
    // and e-mail set by takeIdentity, and markSharedFiles marks the files addFiles listed.
    takeDates(statements, p, personTables);
    addFiles(statements, p, fileIndex, personTables);
    markSharedFiles(statements, p);
    return p;
}

} // namespace persondata
