// The mail link against the import of the same CV texts as korvane-import-cv does it: 2,000
// messages (or KORVANE_BENCH_MESSAGES) in a private Dovecot, each a CV of a candidate with 3
// courses and 3 jobs, fetched, imported and deleted by one scan of the link window; and the same
// texts imported one by one, each committed, through one import session. Each side runs on a
// fresh database; the messages are delivered with the clock stopped.

#include "bench/BenchCvTexts.h"
#include "bench/BenchProgram.h"
#include "core/DataModule.h"
#include "maillink/CvMailImporter.h"
#include "maillink/MailLinkWindow.h"
#include "schema/PrepareDatabase.h"
#include "tests/support/DovecotServer.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

int messageCount()
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_MESSAGES");
    return n > 0 ? n : 2000;
}

/// The i-th CV text as the web form attaches it (its own CPFs, apart from the import bench's).
QByteArray cvText(int i) { return bench::generatedCvLines(i, 800000000).join(QLatin1Char('\n')).toUtf8() + '\n'; }

/// A fresh database in a program folder of its own.
struct Base {
    Base() : program(prepared(dir.path() + QStringLiteral("/ApBanco.gdb"))) {}
    static QString prepared(const QString& path)
    {
        schema::prepareDatabase(path, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        return path;
    }
    QTemporaryDir dir;
    bench::Program program;
};

void BM_MailLinkScan(benchmark::State& state)
{
    const int n = messageCount();
    // Set up and dropped (the server stopped, the files removed) with the clock stopped.
    std::unique_ptr<Base> base;
    std::unique_ptr<testing_support::DovecotServer> server;
    std::unique_ptr<MailLinkWindow> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        base = std::make_unique<Base>();
        server = std::make_unique<testing_support::DovecotServer>();
        if (!server->start()) {
            state.SkipWithError(qPrintable(server->error()));
            return;
        }
        for (int i = 0; i < n; ++i)
            server->deliver(testing_support::cvMessage(QStringLiteral("<%1@bench>").arg(i), cvText(i)));
        QFile ini(base->program.appDir + QStringLiteral("KRVLink.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Pop3]\nServerName=127.0.0.1\nServerPort=%1\nServerUser=seu_login\nRequireTls=0\n").arg(server->port()).toUtf8());
        ini.close();
        window = std::make_unique<MailLinkWindow>(base->program.context(), QStringList{});
        base->program.dataModule->connection.open();  // attached before the clock runs, on both sides
        state.ResumeTiming();
        window->startScan();
        state.PauseTiming();
        if (server->messageCount() != 0 || window->keptMessages().count() != 0)
            state.SkipWithError("a message was not imported whole");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MailLinkScan)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImportCvTexts(benchmark::State& state)
{
    const int n = messageCount();
    std::unique_ptr<Base> base;  // set up and dropped with the clock stopped
    for (auto _ : state) {
        state.PauseTiming();
        base = std::make_unique<Base>();
        QList<QStringList> texts;
        for (int i = 0; i < n; ++i)
            texts << QString::fromUtf8(cvText(i)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        DataModule& dm = *base->program.dataModule;
        dm.connection.open();
        state.ResumeTiming();
        ImportSession session(dm);
        for (const QStringList& text : std::as_const(texts)) {
            CvMessage message(dm, {}, &session);
            message.Linhas = text;
            if (!message.AtualizaBD() || !message.refusals().isEmpty())
                state.SkipWithError("a CV did not import cleanly");
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ImportCvTexts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
