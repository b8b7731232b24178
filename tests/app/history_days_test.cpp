// The history window's list of days against `sorvane-cli history days` and `history check`,
// removing days, on a file and on a server ledger opened through its dialog; the add that asks
// (a missing date, a held date, a ledger that cannot be written, a close while adding); a server
// that cannot be reached.
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <thread>

#include "app/history/ledger_days_dialog.h"
#include "app/history/ledger_worker.h"
#include "app/history/server_ledger_dialog.h"
#include "app_test_support.h"
#include "history/ledger_location.h"
#include "history/sqlite_db.h"
#include "pg_test_server.h"

using namespace sorvane;
using namespace sorvane::app;

namespace {

// A ledger of 2024-03-01 and 2024-03-03, added by sorvane-cli: in the program folder, or at
// `location` (a server's).
struct DaysFixture : test::HistoryFixture {
    explicit DaysFixture(const std::string& location = {}) {
        if (!location.empty()) ledger = location;
        for (const char* name : {"20240301.traffic", "20240303.traffic"})
            archives.append(test::makeDetectorArchive(data(), name, {201, 202}));
        cli({"add", archives[0].toStdString(), archives[1].toStdString()});
    }
    // Opens the server ledger through its dialog, as a user does.
    void openServer(HistoryWindow& h) {
        test::click(h, "serverLedgerButton");
        auto& server = *test::control<ServerLedgerDialog>(h, "ServerLedgerDialog");
        test::typeInto(server, "serverUriEdit", QString::fromStdString(ledger));
        QSignalSpy refreshed(&h, &HistoryWindow::refreshed);
        test::click(server, "openServerButton");
        QVERIFY2(refreshed.wait(20000), qPrintable(server.status()));
        QCOMPARE(h.windowTitle(), QStringLiteral("Health History - ") +
                                      QString::fromStdString(history::ledgerCaption(ledger)));
        QVERIFY(test::readFile(file("ParamSettings.ini")).find("Database=" + ledger) !=
                std::string::npos);
    }
    std::vector<std::string> ledgerDates() {
        return history::LedgerStore(ledger, history::LedgerStore::Access::Read).dates({});
    }

    QStringList archives;
};

}  // namespace

class HistoryDaysTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { server_ = std::make_unique<test::PgTestServer>(); }
    void cleanupTestCase() { server_.reset(); }

    void theDaysListAgreesWithTheCommandLineAndRemovesDays_data() {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void theDaysListAgreesWithTheCommandLineAndRemovesDays() {
        QFETCH(bool, onServer);
        if (onServer && !server_->unavailable().empty()) QSKIP(server_->unavailable().c_str());
        DaysFixture f(onServer ? server_->createDatabase() : std::string());
        HistoryWindow& h = f.openHistory();
        if (onServer) f.openServer(h);
        test::click(h, "ledgerDaysButton");
        auto& days = *test::control<LedgerDaysDialog>(h, "LedgerDaysDialog");
        QTRY_COMPARE_WITH_TIMEOUT(days.listedDates().size(), size_t{2}, 10000);
        auto& table = *test::control<QTableWidget>(days, "daysTable");
        QString cliDays = QString::fromStdString(f.cli({"days"}));
        QCOMPARE(
            test::rowsOf(&table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).join(QLatin1Char('\n')) +
                QLatin1Char('\n') + test::textOf(days, "missingDatesLabel") + QLatin1Char('\n'),
            cliDays);

        std::filesystem::remove(f.archives[1].toStdString());
        QSignalSpy updated(&days, &LedgerDaysDialog::updated);
        test::click(days, "checkArchivesButton");
        QVERIFY(updated.wait(10000));
        QStringList cliCheck = QString::fromStdString(f.cli({"check"})).trimmed().split('\n');
        QCOMPARE(table.item(0, 13)->text(), QStringLiteral("ok"));
        QCOMPARE(table.item(1, 13)->text(), QStringLiteral("missing"));
        QCOMPARE(test::textOf(days, "daysStatusLabel"),
                 QStringLiteral("Archives: ") + cliCheck.last());

        // Remove (or Delete in the list) asks, naming the dates; a cancel keeps them.
        table.selectRow(1);
        table.setFocus();
        QTest::keyClick(&table, Qt::Key_Delete);
        QVERIFY(f.dialogs.questions.last().contains(QStringLiteral("2024-03-03")));
        QCOMPARE(f.ledgerDates().size(), size_t{2});
        f.dialogs.choices.push_back(0);
        QSignalSpy refreshed(&h, &HistoryWindow::refreshed);
        test::click(days, "removeDaysButton");
        QVERIFY(refreshed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(days.listedDates(), std::vector<std::string>{"2024-03-01"},
                                  10000);
        QCOMPARE(f.ledgerDates(), std::vector<std::string>{"2024-03-01"});
        QCOMPARE(h.shown()->ledgerDates, std::vector<std::string>{"2024-03-01"});
    }

    void addingAsksAndChecksTheLedgerFirstAndAServerOutOfReachIsSaidSo() {
        DaysFixture f;
        HistoryWindow& h = f.openHistory();
        // A ledger that cannot be written is said so before any archive is chosen.
        std::filesystem::permissions(f.ledger, std::filesystem::perms::owner_read);
        test::click(h, "addArchivesButton");
        QVERIFY(f.dialogs.requests.empty());
        QVERIFY(f.dialogs.texts().last().startsWith(QStringLiteral("No archive can be added: ")));
        std::filesystem::permissions(
            f.ledger, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        // An undated archive gets the date asked for; a held date is kept when the user says so.
        QString undated = test::makeDetectorArchive(f.data(), "day.traffic", {201, 202});
        f.dialogs.fileLists.push_back(QStringList{undated, f.archives[1]});
        f.dialogs.dates.push_back(QDate(2024, 3, 5));
        f.dialogs.choices.push_back(1);  // keep the day on record
        test::click(h, "addArchivesButton");
        QVERIFY(f.dialogs.questions[0].contains(undated));
        QVERIFY(f.dialogs.questions[1].contains(QStringLiteral("2024-03-03: ") + f.archives[1] +
                                                QStringLiteral(", tested ")));
        QTRY_VERIFY_WITH_TIMEOUT(!h.adding(), 30000);
        QCOMPARE(f.ledgerDates(),
                 (std::vector<std::string>{"2024-03-01", "2024-03-03", "2024-03-05"}));
        QVERIFY(f.dialogs.texts().last().contains(f.archives[1] +
                                                  QStringLiteral(": the ledger holds 2024-03-03 "
                                                                 "already (")));

        // "Replace" replaces it.
        test::TempDir elsewhere;
        QString other = test::makeDetectorArchive(elsewhere, "20240303.traffic", {201, 202, 203});
        f.dialogs.fileLists.push_back(QStringList{other});
        f.dialogs.choices.push_back(0);
        test::click(h, "addArchivesButton");
        QTRY_VERIFY_WITH_TIMEOUT(!h.adding(), 30000);
        history::LedgerStore store(f.ledger, history::LedgerStore::Access::Read);
        std::vector<history::LedgerDay> replaced = store.days({"2024-03-03", "2024-03-03"});
        QCOMPARE(replaced.at(0).archive, other.toStdString());
        QCOMPARE(replaced.at(0).detectors, 3);

        // A server that cannot be reached is said so, and no password shows.
        test::click(h, "serverLedgerButton");
        auto& server = *test::control<ServerLedgerDialog>(h, "ServerLedgerDialog");
        QVERIFY(server.isVisible());
        QCOMPARE(test::textOf(server, "serverUriEdit"), QString());
        test::typeInto(server, "serverUriEdit", QStringLiteral("/tmp/a.sqlite"));
        test::click(server, "testConnectionButton");
        QVERIFY(server.status().contains(QStringLiteral("begins with postgresql://")));

        test::typeInto(server, "serverUriEdit",
                       QStringLiteral("postgresql://nobody:secret@127.0.0.1:1/none"));
        test::click(server, "openServerButton");
        QTRY_VERIFY_WITH_TIMEOUT(!server.status().startsWith(QStringLiteral("Connecting")), 30000);
        // The reason names the server without the password, whoever words it.
        QVERIFY2(server.status().contains(QStringLiteral("postgresql://nobody@127.0.0.1:1/none")),
                 qPrintable(server.status()));
        QVERIFY(!server.status().contains(QStringLiteral("secret")));
        QVERIFY(server.isVisible());
        QCOMPARE(h.ledger(), QString::fromStdString(f.ledger));
        test::click(server, "cancelServerButton");
        QVERIFY(!server.isVisible());

        // Closing while adding asks, and names what was not added.
        QStringList archives;
        for (const char* name : {"20240310.traffic", "20240311.traffic", "20240312.traffic",
                                 "20240313.traffic", "20240314.traffic"})
            archives.append(test::makeDetectorArchive(f.data(), name, {201}));
        f.dialogs.fileLists.push_back(archives);
        // Another connection holds the write lock: no day goes in until it lets go.
        history::sql::Database holder(f.ledger, history::sql::Database::Mode::ReadWrite);
        holder.setBusyTimeout(30000);
        holder.exec("BEGIN IMMEDIATE");
        test::click(h, "addArchivesButton");
        QVERIFY(h.adding());
        f.dialogs.choices.push_back(1);  // keep adding
        QVERIFY(!h.close());
        QVERIFY(h.isVisible() && h.adding());
        QVERIFY(f.dialogs.questions.last().contains(QStringLiteral("Stop adding?")));

        f.dialogs.choices.push_back(0);  // stop: the lock goes once the stop is asked for
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.exec("ROLLBACK");
        });
        QVERIFY(h.close());
        release.join();
        QTRY_VERIFY_WITH_TIMEOUT(!h.adding(), 30000);
        QStringList summary = f.dialogs.texts().last().split(QStringLiteral("\r\n"));
        qsizetype notAdded = summary.size() - 2;
        QVERIFY(notAdded >= 1);
        QCOMPARE(summary[0], QString::number(archives.size() - notAdded) +
                                 QStringLiteral(" days added, ") + QString::number(notAdded) +
                                 QStringLiteral(" archives not added (adding was stopped)."));
        QVERIFY(summary.last().endsWith(QStringLiteral(": not begun: adding was stopped")));
        QCOMPARE(f.ledgerDates().size(), size_t(3 + archives.size() - notAdded));
    }

  private:
    std::unique_ptr<test::PgTestServer> server_;
};

QTEST_MAIN(HistoryDaysTest)
#include "history_days_test.moc"
