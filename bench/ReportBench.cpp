// A grouped listing of 10,000 rows written to PDF: the selection-process report's shape (company
// and vacancy groups with their counts, page header and footer), its rows read from an embedded
// database, against the same rows fetched through the Firebird OO API and drawn straight onto a
// QPdfWriter with QPainter (same paper, margins, fonts, columns, band heights, counts and page
// numbers), in the same process on the same database. BM_GroupedListingToPdf runs the report
// engine alone over an in-memory dataset.

#include "bench/RawFirebird.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "schema/PrepareDatabase.h"

#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using report::BandType;
using report::CountScope;
using report::Item;

constexpr int kRows = 10000;

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

/// Where the PDFs go: KORVANE_BENCH_PDF_DIR when set (to compare the two sides' pages, with
/// pdftotext for instance), else the run's temporary folder.
QString pdfPath(const char* name)
{
    const QString folder = qEnvironmentVariableIsSet("KORVANE_BENCH_PDF_DIR") ? qEnvironmentVariable("KORVANE_BENCH_PDF_DIR")
                                                                              : workFolder().path();
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// Row i: company i / 500 (20 of them), vacancy i / 40 (250, named "Vaga 0" to "Vaga 4" within
// their company), candidate i; as the in-memory dataset below has them.
const char* const kFill = R"(execute block as
declare n integer;
begin
  insert into TVAGACANDSTATUS (BYSTATUS, SDESCRSTATUS) values (1, 'Em seleção');
  n = 0; while (n < 20) do begin
    insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (:n + 1, 'Empresa ' || lpad(:n, 3, '0'));
    n = n + 1;
  end
  n = 0; while (n < %1 / 40) do begin
    insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSITUACAO) values (:n + 1, 'Vaga ' || mod(:n, 5), :n * 40 / 500 + 1, 'Aberta');
    n = n + 1;
  end
  n = 0; while (n < %1) do begin
    insert into TCANDIDATO (DWCANDIDATO, SNOME) values (:n + 1, 'Candidato número ' || :n);
    insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, BYSTATUS) values (:n / 40 + 1, :n + 1, 1);
    n = n + 1;
  end
end)";

const char* const kListing =
    "select E.SNOMEFANTASIA as EMPRESA, V.SDESCRVAGA as VAGA, V.SSITUACAO as VAGA_SIT, C.SNOME as CANDIDATO, "
    "S.SDESCRSTATUS as CAND_SIT from TVAGACANDIDATO VC join TVAGA V on V.DWVAGA = VC.DWVAGA "
    "join TEMPRESA E on E.DWEMPRESA = V.DWEMPRESA join TCANDIDATO C on C.DWCANDIDATO = VC.DWCANDIDATO "
    "join TVAGACANDSTATUS S on S.BYSTATUS = VC.BYSTATUS order by E.SNOMEFANTASIA, V.DWVAGA, C.DWCANDIDATO";

/// The listing's database, made once per run; one connection stays open on it for the whole run,
/// so that neither side pays for filling the engine's page cache.
db::Connection& listingDatabase()
{
    static std::unique_ptr<db::Connection> connection;
    if (!connection) {
        const QString path = workFolder().path() + QStringLiteral("/listing.fdb");
        schema::prepareDatabase(path, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        connection = std::make_unique<db::Connection>();
        connection->setDatabaseName(path);
        connection->setPassword(DataModule::defaultPassword());
        db::Transaction t(connection.get());
        db::Query q(connection.get(), &t);
        q.setParamCheck(false);
        q.setSql(QString::fromUtf8(kFill).arg(kRows));
        q.execSql();
        t.commit();
    }
    return *connection;
}

void fill(db::MemTable& rows, int count)
{
    rows.addField(QStringLiteral("EMPRESA"), db::FieldType::String, 60);
    rows.addField(QStringLiteral("VAGA"), db::FieldType::String, 60);
    rows.addField(QStringLiteral("VAGA_SIT"), db::FieldType::String, 20);
    rows.addField(QStringLiteral("CANDIDATO"), db::FieldType::String, 60);
    rows.addField(QStringLiteral("CAND_SIT"), db::FieldType::String, 30);
    rows.createDataSet();
    for (int i = 0; i < count; ++i)
        rows.appendRecord({QStringLiteral("Empresa %1").arg(i / 500, 3, 10, QLatin1Char('0')),
                           QStringLiteral("Vaga %1").arg(i / 40 % 5), QStringLiteral("Aberta"),
                           QStringLiteral("Candidato número %1").arg(i), QStringLiteral("Em seleção")});
}

// The layout, in millimetres: both sides print from these.
constexpr qreal kMargin = 10;
constexpr qreal kPageHeader = 12, kColumnHeader = 6, kGroupHeader = 6, kDetail = 5, kGroupFooter = 6, kSummary = 6,
                kPageFooter = 8;
const QString kTitle = QStringLiteral("Relatório -  Processo Seletivo");

void design(report::Report& r)
{
    r.setMarginsMm(kMargin, kMargin, kMargin, kMargin);
    r.addBand(BandType::PageHeader, kPageHeader).items << Item::label(kTitle, QRectF(0, 0, 190, 8), true, 14);
    r.addBand(BandType::ColumnHeader, kColumnHeader).items
        << Item::label(QStringLiteral("Empresa:"), QRectF(0, 0, 50, 5)) << Item::label(QStringLiteral("Vaga:"), QRectF(50, 0, 50, 5))
        << Item::label(QStringLiteral("Nome do Candidato:"), QRectF(100, 0, 60, 5));
    const int company = r.addGroup(QStringLiteral("EMPRESA"));
    const int vacancy = r.addGroup(QStringLiteral("VAGA"));
    r.groupHeader(vacancy, kGroupHeader).items << Item::value(QStringLiteral("EMPRESA"), QRectF(0, 0, 50, 5))
                                               << Item::value(QStringLiteral("VAGA"), QRectF(50, 0, 40, 5))
                                               << Item::value(QStringLiteral("VAGA_SIT"), QRectF(90, 0, 30, 5));
    r.addBand(BandType::Detail, kDetail).items << Item::value(QStringLiteral("CANDIDATO"), QRectF(100, 0, 60, 5))
                                               << Item::value(QStringLiteral("CAND_SIT"), QRectF(160, 0, 30, 5));
    r.groupFooter(vacancy, kGroupFooter).items
        << Item::counter(CountScope::group(vacancy), QRectF(100, 0, 60, 5), QStringLiteral("Candidatos/Vaga: "));
    r.groupFooter(company, kGroupFooter).items
        << Item::counter(CountScope::group(company), QRectF(100, 0, 60, 5), QStringLiteral("Candidatos - Empresa: "));
    r.addBand(BandType::Summary, kSummary).items
        << Item::counter(CountScope::wholeReport(), QRectF(100, 0, 60, 5), QStringLiteral("Qtde Candidatos: "));
    r.addBand(BandType::PageFooter, kPageFooter).items
        << Item::line(0, 1, 190) << Item::systemData(report::SystemData::DateTime, QRectF(0, 2, 95, 5))
        << Item::systemData(report::SystemData::PageNumber, QRectF(95, 2, 95, 5), QStringLiteral("Página: "), Qt::AlignRight);
}

void BM_GroupedListingToPdf(benchmark::State& state)
{
    db::MemTable rows;
    fill(rows, int(state.range(0)));
    report::Report r;
    design(r);
    r.setDataSet(&rows);
    const QString pdf = pdfPath("memory.pdf");
    const int pages = int(r.render().pages.size());
    for (auto _ : state)
        if (!r.writePdf(pdf))
            state.SkipWithError("the PDF could not be written");
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rows/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

/// The program's way: the listing's query in a dataset, the report over it, written to PDF.
void BM_DatabaseListingToPdf(benchmark::State& state)
{
    db::Connection& connection = listingDatabase();
    db::Transaction transaction(&connection);
    db::DataSet rows;
    rows.setConnection(&connection);
    rows.setTransaction(&transaction);
    rows.setSelectSql(QString::fromLatin1(kListing));
    report::Report r;
    design(r);
    r.setDataSet(&rows);
    const QString pdf = pdfPath("korvane.pdf");
    int pages = 0;
    for (auto _ : state) {
        rows.open();
        if (!r.writePdf(pdf))
            state.SkipWithError("the PDF could not be written");
        rows.close();
    }
    rows.open();
    pages = int(r.render().pages.size());
    rows.close();
    transaction.commit();
    state.counters["pages"] = pages;
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

QFont fontFor(qreal pointSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return f;
}

/// The listing drawn as it is read: one row of the cursor at a time, its group breaks found by
/// comparing with the row before, the group footers printed when the next row (or the end) shows
/// the group is over.
class DirectListing {
public:
    explicit DirectListing(const QString& path) : m_writer(path)
    {
        m_writer.setTitle(QString());
        m_writer.setCreator(QStringLiteral("Korvane"));
        m_writer.setResolution(300);
        m_writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        m_pxPerMm = m_writer.logicalDpiX() / 25.4;
        m_bodyBottom = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).height() - kMargin - kPageFooter;
        m_printed = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        m_painter.begin(&m_writer);
        startPage();
    }

    void row(const QString& company, const QString& vacancy, const QString& vacancyState, const QString& candidate,
             const QString& candidateState)
    {
        const bool newCompany = m_total == 0 || company != m_company;
        if (newCompany || vacancy != m_vacancy) {
            if (m_total > 0) {
                footer(QStringLiteral("Candidatos/Vaga: %1").arg(m_inVacancy));
                if (newCompany)
                    footer(QStringLiteral("Candidatos - Empresa: %1").arg(m_inCompany));
            }
            if (newCompany)
                m_inCompany = 0;
            m_inVacancy = 0;
            m_company = company;
            m_vacancy = vacancy;
            band(kGroupHeader);
            text(0, 50, company);
            text(50, 40, vacancy);
            text(90, 30, vacancyState);
            m_y += kGroupHeader;
        }
        ++m_inCompany;
        ++m_inVacancy;
        ++m_total;
        band(kDetail);
        text(100, 60, candidate);
        text(160, 30, candidateState);
        m_y += kDetail;
    }

    bool finish()
    {
        if (m_total > 0) {
            footer(QStringLiteral("Candidatos/Vaga: %1").arg(m_inVacancy));
            footer(QStringLiteral("Candidatos - Empresa: %1").arg(m_inCompany));
        }
        footer(QStringLiteral("Qtde Candidatos: %1").arg(m_total));
        finishPage();
        return m_painter.end();
    }

private:
    void startPage()
    {
        m_y = kMargin;
        m_painter.setFont(m_title);
        text(0, 190, kTitle);
        m_y += kPageHeader;
        m_painter.setFont(m_bold);
        text(0, 50, QStringLiteral("Empresa:"));
        text(50, 50, QStringLiteral("Vaga:"));
        text(100, 60, QStringLiteral("Nome do Candidato:"));
        m_y += kColumnHeader;
        m_painter.setFont(m_plain);
        m_pageHasBody = false;
    }

    void finishPage()
    {
        const qreal y = m_bodyBottom;
        m_painter.setPen(QPen(Qt::black, std::max<qreal>(1, 0.2 * m_pxPerMm)));
        m_painter.drawLine(QLineF((kMargin + 0) * m_pxPerMm, (y + 1) * m_pxPerMm, (kMargin + 190) * m_pxPerMm, (y + 1) * m_pxPerMm));
        const qreal keep = m_y;
        m_y = y + 2;
        text(0, 95, m_printed);
        text(95, 95, QStringLiteral("Página: %1").arg(++m_page), Qt::AlignRight);
        m_y = keep;
    }

    /// Starts a new page when a band of this height no longer fits.
    void band(qreal height)
    {
        if (m_pageHasBody && m_y + height > m_bodyBottom) {
            finishPage();
            m_writer.newPage();
            startPage();
        }
        m_pageHasBody = true;
    }

    void footer(const QString& line)
    {
        band(kGroupFooter);
        text(100, 60, line);
        m_y += kGroupFooter;
    }

    void text(qreal left, qreal width, const QString& s, Qt::Alignment align = Qt::AlignLeft)
    {
        const QRectF r((kMargin + left) * m_pxPerMm, m_y * m_pxPerMm, width * m_pxPerMm, 5 * m_pxPerMm);
        m_painter.drawText(r, int(align | Qt::AlignTop) | Qt::TextDontClip, s);
    }

    QPdfWriter m_writer;
    QPainter m_painter;
    const QFont m_title = fontFor(14, true);
    const QFont m_bold = fontFor(9, true);
    const QFont m_plain = fontFor(9, false);
    qreal m_pxPerMm = 0;
    qreal m_bodyBottom = 0;
    qreal m_y = 0;
    bool m_pageHasBody = false;
    int m_page = 0;
    QString m_printed;
    QString m_company, m_vacancy;
    int m_inCompany = 0, m_inVacancy = 0, m_total = 0;
};

QString varchar(const unsigned char* data)
{
    unsigned short length = 0;
    std::memcpy(&length, data, sizeof length);
    return QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof length), length);
}

void rawListing(benchmark::State& state)
{
    using namespace Firebird;
    bench::RawSelect select(listingDatabase().databaseName().toUtf8(), kListing, DataModule::defaultPassword().toUtf8());
    ThrowStatusWrapper& status = *select.status();
    IMessageMetadata* meta = select.meta();
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    unsigned offsets[5];
    for (unsigned i = 0; i < 5; ++i)
        offsets[i] = meta->getOffset(&status, i);
    const QString pdf = pdfPath("raw.pdf");
    int rows = 0;
    for (auto _ : state) {
        DirectListing listing(pdf);
        IResultSet* rs = select.open();
        rows = 0;
        const unsigned char* b = buffer.data();
        while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
            listing.row(varchar(b + offsets[0]), varchar(b + offsets[1]), varchar(b + offsets[2]), varchar(b + offsets[3]),
                        varchar(b + offsets[4]));
            ++rows;
        }
        rs->close(&status);
        if (!listing.finish())
            state.SkipWithError("the PDF could not be written");
    }
    if (rows != kRows)
        state.SkipWithError("not every row was read");
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RawListingToPdf(benchmark::State& state) { bench::runRaw(state, rawListing); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The font database and the glyph caches are loaded once per process, by whichever side
    // draws first: a short listing drawn before the runs keeps that out of both.
    {
        DirectListing warmUp(pdfPath("warm-up.pdf"));
        warmUp.row(QStringLiteral("Empresa"), QStringLiteral("Vaga"), QStringLiteral("Aberta"), QStringLiteral("Candidato número"),
                   QStringLiteral("Em seleção"));
        warmUp.finish();
    }
    // The program's listing and the raw one run one after the other, so that a pair runs under
    // the same load (with --benchmark_repetitions, each repeats before the next starts).
    benchmark::RegisterBenchmark("BM_GroupedListingToPdf", BM_GroupedListingToPdf)->Arg(kRows)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DatabaseListingToPdf", BM_DatabaseListingToPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::RegisterBenchmark("BM_RawListingToPdf", BM_RawListingToPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
