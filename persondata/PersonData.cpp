#include "persondata/PersonData.h"

#include "platform/db/Query.h"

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
    return [](const QVariant& v) -> QVariant {
        const QString t = v.toString().trimmed().toUpper();
        if (t == QLatin1String("S"))
            return str("Sim");
        if (t == QLatin1String("N"))
            return str("Não");
        return v;
    };
}

struct Column {
    const char* name;
    const char* label;
    Decoder decode = {};
};

QVariant cleaned(QVariant v)
{
    // CHAR columns come padded; an empty text is no value.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().isEmpty() ? QString() : v.toString();
        return t.isEmpty() ? QVariant() : QVariant(t.endsWith(QLatin1Char(' ')) ? t.trimmed() : t);
    }
    return v;
}

/// Runs `sql` with the candidate's key as its one parameter and reads each row's columns.
QList<Row> readRows(Statements& statements, const QString& sql, int candidate, const std::vector<Column>& columns)
{
    db::Query& q = statements.get(sql);
    q.paramByName(QStringLiteral("k")).setAsInteger(candidate);
    QList<Row> rows;
    for (q.open(); !q.eof(); q.next()) {
        Row row;
        for (const Column& c : columns) {
            QVariant v = cleaned(q.fieldByName(QString::fromLatin1(c.name)).value());
            if (c.decode)
                v = c.decode(v);
            row.append({str(c.label), v});
        }
        rows.append(row);
    }
    q.close();
    return rows;
}

bool relationExists(Statements& statements, const QString& name)
{
    db::Query& q = statements.get(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :n"));
    q.paramByName(QStringLiteral("n")).setAsString(name);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

const QStringList& maritalStatuses()
{
    static const QStringList words = {str("Solteiro"), str("Casado"), str("Viúvo"), str("Separado Jud."), str("Divorciado"),
                                      str("Companheiro")};
    return words;
}

const QStringList& licenceCategories()
{
    static const QStringList words = QStringLiteral("A;B;C;D;E;AB;AC;AD;AE;BC;BD;BE;CD;CE;ABC;ABD;ACD;BCD;CDE").split(QLatin1Char(';'));
    return words;
}

std::vector<Column> personalColumns()
{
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
    return re;
}

const QRegularExpression& emailPattern()
{
    static const QRegularExpression re(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"));
    return re;
}

QString lowerEmail(const QString& email) { return email.trimmed().toLower(); }

bool matches(const QStringList& cpfs, const QStringList& emails, const QString& cpf, const QString& email)
{
    return (!cpf.isEmpty() && cpfs.contains(cpf)) || (!email.isEmpty() && emails.contains(lowerEmail(email)));
}

/// The blocks of an import log: each message's lines end with an empty line.
QList<LogBlock> readLogBlocks(const QString& path)
{
    QFile f(path);
    QList<LogBlock> blocks;
    if (!f.open(QIODevice::ReadOnly))
        return blocks;
    LogBlock current{path, {}};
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
    if (!current.lines.isEmpty())
        blocks.append(current);
    return blocks;
}

QStringList filesIn(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("KorvaneWeb_*")}, QDir::Files))
        out.append(info.absoluteFilePath());
    return out;
}

} // namespace

Places Places::ofProgram(const QString& appDir)
{
    Places p;
    const QString dir = QDir(appDir).absolutePath();
    p.keptMessageFolders = {dir, dir + QStringLiteral("/reimportados")};
    QStringList logs = {QDir::current().absoluteFilePath(QStringLiteral("KRVLinkDB.txt")), dir + QStringLiteral("/KRVLinkDB.txt")};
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
    if (d.size() != 11)
        return text.trimmed();
    return d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') + d.right(2);
}

void findIdentifiers(const QString& text, QStringList* cpfs, QStringList* emails)
{
    for (auto it = cpfPattern().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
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
    if (!found.empty() || !anyWriting)
        return found;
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
    if (!isCode || text.size() > 9) {
        Statements statements(connection, transaction);
        return candidatesWithCpf(statements, text, true);
    }
    std::vector<int> found;
    db::Query q(&connection, &transaction);
    q.setSql(QStringLiteral("select DWCANDIDATO from TCANDIDATO where DWCANDIDATO = :k"));
    q.paramByName(QStringLiteral("k")).setAsInteger(code);
    q.open();
    if (!q.eof())
        found.push_back(code);
    q.close();
    return found;
}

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
    if (m_loaded)
        return;
    m_loaded = true;
    QSet<QString> seen;
    for (const QString& folder : m_places.keptMessageFolders)
        for (const QString& path : filesIn(folder)) {
            if (seen.contains(path))
                continue;
            seen.insert(path);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            KeptFile kept{path, {}, {}};
            // A kept message may be in Latin-1 (old web forms): the digits and addresses read
            // the same either way.
            findIdentifiers(QString::fromLatin1(f.readAll()), &kept.cpfs, &kept.emails);
            if (!kept.cpfs.isEmpty() || !kept.emails.isEmpty())
                m_kept.push_back(std::move(kept));
        }
    for (const QString& log : m_places.importLogs)
        for (const LogBlock& b : readLogBlocks(log)) {
            Block block{b, {}, {}};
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
            out.append(k.path);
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
    for (const Value& v : row)
        if (v.label == label)
            return v.value;
    return {};
}

QString text(const Row& row, const QString& label) { return valueOf(row, label).toString(); }

QDate newest(std::initializer_list<QDate> dates)
{
    QDate out;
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

std::optional<PersonData> collect(Statements& statements, int candidate, FileIndex& fileIndex)
{
    // Each part is read from the candidate's own rows outwards (left joins): a catalog (the
    // vacancies, the functions) never leads the plan, which would walk it whole for every person.
    // A few rows are sorted after they are found ("+ 0"): ordered by a key's index instead, the
    // engine would walk that whole index (the change log's, the candidates') to pick them out.
    const QList<Row> personal = readRows(statements,
                                         QStringLiteral("select c.*, f.SDESCRFORMARECEB from TCANDIDATO c "
                                                        "left join TFORMARECEB f on f.WFORMARECEB = c.WFORMARECEB "
                                                        "where c.DWCANDIDATO = :k"),
                                         candidate, personalColumns());
    if (personal.isEmpty())
        return std::nullopt;
    PersonData p;
    p.candidate = candidate;
    const Row& me = personal.first();
    p.name = text(me, str("Nome"));
    p.cpf = text(me, str("CPF"));
    p.email = text(me, str("Email"));
    for (const auto& [ddd, phone] : {std::pair{str("DDD"), str("Fone")}, std::pair{str("DDD 2"), str("Fone 2")}})
        if (!text(me, phone).isEmpty())
            p.phones.append((text(me, ddd) + QLatin1Char(' ') + text(me, phone)).trimmed());
    p.sections.append({QStringLiteral("dados_pessoais"), str("Dados Pessoais"), personal});

    p.sections.append({QStringLiteral("formacao_escolar"), str("Formação Escolar"),
                       readRows(statements,
                                QStringLiteral("select cc.*, g.SDESCRGRAU, cu.SNOMECURSO from TCANDIDATOCURSO cc "
                                               "left join TGRAUINSTRUCAO g on g.BYGRAUINSTRUCAO = cc.BYGRAUINSTRUCAO "
                                               "left join TCURSOS cu on cu.DWCURSOS = cc.DWCURSO "
                                               "where cc.DWCANDIDATO = :k order by cc.DTINICIO, cc.DWCONTADOR"),
                                candidate,
                                {{"SENTIDADE", "Instituição de Ensino"},
                                 {"SDESCRGRAU", "Grau de Instrução"},
                                 {"SNOMECURSO", "Curso"},
                                 {"BYSITUACAO", "Situação", codeList({str("Concluído"), str("Não Concluído"), str("Cursando")})},
                                 {"DTINICIO", "Início"},
                                 {"DTTERMINO", "Término"},
                                 {"SCARGAHORARIA", "Carga Horária"}})});
    p.sections.append({QStringLiteral("experiencia_profissional"), str("Experiência Profissional"),
                       readRows(statements,
                                QStringLiteral("select * from TCANDIDATOEMPREGO where DWCANDIDATO = :k order by DTENTRADA"), candidate,
                                {{"SNOMEEMPRESA", "Empresa"},
                                 {"SCARGO", "Cargo"},
                                 {"DTENTRADA", "Entrada"},
                                 {"DTSAIDA", "Saída"},
                                 {"BYMOTIVOSAIDA", "Motivo da Saída",
                                  codeList({str("Demissão sem justa causa"), str("Demissão por justa causa"), str("Pedido de demissão"),
                                            str("Temporário")})},
                                 {"SATIVIDADES", "Atividades"}})});
    p.sections.append({QStringLiteral("funcao_pretendida"), str("Função Pretendida"),
                       readRows(statements,
                                QStringLiteral("select f.SDESCRFUNCAO from TCANDIDATOFUNCAO cf left join TFUNCAO f on f.WFUNCAO = cf.WFUNCAO "
                                               "where cf.DWCANDIDATO = :k order by f.SDESCRFUNCAO"),
                                candidate, {{"SDESCRFUNCAO", "Função"}})});
    const QList<Row> evaluations =
                       readRows(statements,
                                QStringLiteral("select a.*, t.SDESCRPRETESE from TCANDIDATOAVALIACAO a "
                                               "left join TPRETESTE t on t.WPRETESTE = a.WPRETESTE "
                                               "where a.DWCANDIDATO = :k order by a.DTAVALIACAO, a.BYTIPO"),
                                candidate,
                                {{"BYTIPO", "Tipo", codeList({str("Entrevista"), str("Teste")})},
                                 {"DTAVALIACAO", "Data"},
                                 {"SDESCRPRETESE", "Pré-Teste"},
                                 {"WFUNCIONARIO", "Funcionário"},
                                 {"BYRESULTADO", "Resultado", codeList({str("Aprovado"), str("Reprovado"), str("Reanalisar")})},
                                 {"MAVALIACAO", "Avaliação"}});
    p.sections.append({QStringLiteral("teste_entrevista"), str("Teste/Entrevista"), evaluations});
    p.sections.append({QStringLiteral("informacoes_adicionais"), str("Inform.Adicionais"),
                       readRows(statements,
                                QStringLiteral("select g.SNOMEGRUPO, c.SNOMECAMPO, v.SVALORCAMPO from TCANDIDATOINFDIN v "
                                               "left join TCONFIGINFDIN c on c.DWCAMPOINFDIN = v.DWCAMPOINFDIN "
                                               "left join TGRUPOINFDIN g on g.WGRUPO = c.BYGRUPOINFDIN "
                                               "where v.DWCANDIDATO = :k order by g.SNOMEGRUPO, c.SNOMECAMPO"),
                                candidate, {{"SNOMEGRUPO", "Grupo"}, {"SNOMECAMPO", "Campo"}, {"SVALORCAMPO", "Valor"}})});
    const QList<Row> selections =
        readRows(statements,
                 QStringLiteral("select v.SDESCRVAGA, e.SNOMEFANTASIA, vc.DTSELECAO, s.SDESCRSTATUS, vc.SINFCOMPL from TVAGACANDIDATO vc "
                                "left join TVAGA v on v.DWVAGA = vc.DWVAGA left join TEMPRESA e on e.DWEMPRESA = v.DWEMPRESA "
                                "left join TVAGACANDSTATUS s on s.BYSTATUS = vc.BYSTATUS "
                                "where vc.DWCANDIDATO = :k order by vc.DTSELECAO, v.SDESCRVAGA"),
                 candidate,
                 {{"SDESCRVAGA", "Vaga"},
                  {"SNOMEFANTASIA", "Empresa"},
                  {"DTSELECAO", "Data da Seleção"},
                  {"SDESCRSTATUS", "Situação"},
                  {"SINFCOMPL", "Informações complementares"}});
    p.selectionEntries = int(selections.size());
    p.sections.append({QStringLiteral("processo_seletivo"), str("Processo Seletivos"), selections});

    const bool personTables = hasPersonDataTables(statements);
    QDate consent, receipt;
    if (personTables) {
        const QList<Row> consentRows = readRows(statements,
                                                QStringLiteral("select * from TCONSENTIMENTO where DWCANDIDATO = :k"), candidate,
                                                {{"DTCONSENTIMENTO", "Data do Consentimento"}, {"DTRECEBIMENTOWEB", "Recebido pela Web em"}});
        p.sections.append({QStringLiteral("consentimento"), str("Consentimento"), consentRows});
        if (!consentRows.isEmpty()) {
            consent = consentRows.first().at(0).value.toDate();
            receipt = consentRows.first().at(1).value.toDate();
        }
        const QList<Row> erasures = readRows(statements,
                                             QStringLiteral("select SMODO from TEXCLUSAOTITULAR where DWCANDIDATO = :k"), candidate,
                                             {{"SMODO", "Modo"}});
        for (const Row& r : erasures)
            p.anonymised = p.anonymised || r.first().value.toString() == QLatin1String("A");
    }
    p.consent = consent.isValid() ? consent : receipt;
    p.lastContact = newest({valueOf(me, str("Data de Cadastro")).toDate(), consent, receipt, newestIn(evaluations, str("Data")),
                            newestIn(selections, str("Data da Seleção"))});

    if (relationExists(statements, QStringLiteral("TLOGALTERACAO")))
        p.sections.append({QStringLiteral("registro_alteracoes"), str("Registro de Alterações"),
                           readRows(statements,
                                    QStringLiteral("select DTMOMENTO, SOPERADOR, STABELA, SOPERACAO from TLOGALTERACAO "
                                                   "where DWCANDIDATO = :k order by DWLOG + 0"),
                                    candidate,
                                    {{"DTMOMENTO", "Momento"},
                                     {"SOPERADOR", "Operador"},
                                     {"STABELA", "Tabela"},
                                     {"SOPERACAO", "Operação", [](const QVariant& v) -> QVariant {
                                          const QString op = v.toString().trimmed();
                                          return op == QLatin1String("I") ? str("Inclusão")
                                                 : op == QLatin1String("U") ? str("Alteração")
                                                 : op == QLatin1String("D") ? str("Exclusão")
                                                                             : v;
                                      }}})});

    // Files: those his row points to, the documents merged for him, the kept messages naming him.
    const auto addFile = [&p](PersonFile::Kind kind, const QString& path, int others = 0) {
        if (path.trimmed().isEmpty())
            return;
        for (const PersonFile& f : std::as_const(p.files))
            if (f.path == path)
                return;
        PersonFile file;
        file.kind = kind;
        file.path = path;
        file.exists = QFileInfo(path).isFile();
        file.otherCandidates = others;
        p.files.append(file);
    };
    addFile(PersonFile::Kind::Cv, text(me, str("Currículum vitae (arquivo)")));
    addFile(PersonFile::Kind::Photo, text(me, str("Foto (arquivo)")));
    if (personTables) {
        db::Query& docs = statements.get(QStringLiteral("select d.SCAMINHO, (select count(*) from TDOCUMENTOCANDIDATO o where o.DWDOCUMENTO = d.DWDOCUMENTO) "
                                   "from TDOCUMENTOCANDIDATO dc left join TDOCUMENTO d on d.DWDOCUMENTO = dc.DWDOCUMENTO "
                                   "where dc.DWCANDIDATO = :k order by dc.DWDOCUMENTO + 0"));
        docs.paramByName(QStringLiteral("k")).setAsInteger(candidate);
        for (docs.open(); !docs.eof(); docs.next())
            addFile(PersonFile::Kind::MergedDocument, docs.field(0).asString(), docs.field(1).asInteger() - 1);
        docs.close();
    }
    for (const QString& kept : fileIndex.keptMessagesOf(p.cpf, p.email))
        addFile(PersonFile::Kind::KeptMessage, kept);
    p.importLogBlocks = fileIndex.logBlocksOf(p.cpf, p.email);

    // A file another candidate's row points to, or a copy naming a CPF another candidate also
    // has, belongs to that candidate too: an erasure leaves it.
    db::Query& others =
        statements.get(QStringLiteral("select first 1 DWCANDIDATO from TCANDIDATO where DWCANDIDATO <> :k and (SPATHCV = :p or SPATHFOTO = :p)"));
    for (PersonFile& f : p.files) {
        if (f.kind != PersonFile::Kind::Cv && f.kind != PersonFile::Kind::Photo)
            continue;
        others.paramByName(QStringLiteral("k")).setAsInteger(candidate);
        others.paramByName(QStringLiteral("p")).setAsString(f.path);
        others.open();
        if (!others.eof())
            f.keptBecause = str("também é o arquivo do candidato %1").arg(others.field(0).asInteger());
        others.close();
    }
    if (!p.cpf.isEmpty()) {
        std::vector<int> sameCpf = candidatesWithCpf(statements, p.cpf, false);
        std::erase(sameCpf, candidate);
        if (!sameCpf.empty())
            for (PersonFile& f : p.files)
                if (f.kind == PersonFile::Kind::KeptMessage)
                    f.keptBecause = str("o candidato %1 tem o mesmo CPF").arg(sameCpf.front());
    }
    return p;
}

} // namespace persondata
