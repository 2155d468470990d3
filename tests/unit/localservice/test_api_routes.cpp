#include "localservice/activity_store.h"
#include "localservice/event_store.h"
#include "localservice/json_reading.h"
#include "localservice/policy_store.h"
#include "localservice/task_store.h"
#include "served.h"

#include <QTest>

using namespace orvanta::localservice;
using namespace Qt::StringLiterals;

namespace {

const QByteArray stopEvent = R"({"eventId":"codex:Stop:s:1","eventType":"Stop","sessionId":"s","occurredAt":"2026-01-31T08:05:09.123Z"})";
const QByteArray period = R"({"periodStart":"2026-01-31T10:00:00Z","periodEnd":"2026-01-31T10:01:00Z","totalIdleSeconds":0,
    "applications":[{"name":"Terminal","focusedSeconds":60}]})";

} // namespace

class TestApiRoutes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void focusIsOnWhileATaskIsInProgress()
    {
        Served served;
        const auto off = served.call("GET", "/api/focus-state");
        QCOMPARE(off->status, 200);
        QCOMPARE(off->headers.value("content-type"), "application/json"_ba);
        QCOMPARE(off->body, "{\"active\":false,\"inProgressTaskCount\":0,\"policyRevision\":1}"_ba);

        TaskStore tasks(served.database());
        QVERIFY(tasks.start(u"a"_s, at("2026-01-31T08:00:00Z")).has_value());
        QVERIFY(tasks.start(u"b"_s, at("2026-01-31T08:00:00Z")).has_value());
        QVERIFY(PolicyStore(served.database()).apply({ PolicyMutation::Action::addDomain, u"a.example"_s }).has_value());
        QCOMPARE(served.call("GET", "/api/focus-state")->body, "{\"active\":true,\"inProgressTaskCount\":2,\"policyRevision\":2}"_ba);
    }

    void thePolicyIsReadAndChanged()
    {
        Served served;
        QCOMPARE(served.call("GET", "/api/focus-policy")->body, "{\"revision\":1,\"blockedDomains\":[],\"blockedApplications\":[]}"_ba);
        const auto changed = served.call("POST", "/api/focus-policy", "{\"action\":\"add_domain\",\"value\":\"https://B\\u00dccher.example/x\"}");
        QCOMPARE(changed->status, 200);
        QCOMPARE(changed->body, "{\"revision\":2,\"blockedDomains\":[\"bücher.example\"],\"blockedApplications\":[]}"_ba);
        QCOMPARE(served.call("POST", "/api/focus-policy", "{\"action\":\"add_application\",\"value\":\"org.example.Game\"}")->body,
            "{\"revision\":3,\"blockedDomains\":[\"bücher.example\"],\"blockedApplications\":[{\"bundleIdentifier\":\"org.example.Game\",\"displayName\":\"org.example.Game\"}]}"_ba);
        QCOMPARE(served.call("POST", "/api/focus-policy", "{\"action\":\"remove_domain\",\"value\":\"bücher.example\"}")->status, 200);
        QCOMPARE(served.call("POST", "/api/focus-policy", "{\"action\":\"remove_application\",\"value\":\"org.example.Game\"}")->body,
            "{\"revision\":5,\"blockedDomains\":[],\"blockedApplications\":[]}"_ba);
    }

    void theSameEventIsStoredOnce()
    {
        Served served;
        const auto first = served.call("POST", "/api/codex/sessions/events", stopEvent);
        QCOMPARE(first->status, 201);
        QCOMPARE(first->body, "{\"eventId\":\"codex:Stop:s:1\",\"stored\":true}"_ba);
        const auto second = served.call("POST", "/api/codex/sessions/events", stopEvent);
        QCOMPARE(second->status, 200);
        QCOMPARE(second->body, "{\"eventId\":\"codex:Stop:s:1\",\"stored\":false}"_ba);
        QCOMPARE(EventStore(served.database()).countSince(at("2026-01-01T00:00:00Z")).value(), 1);
    }

    void activityIsStored()
    {
        Served served;
        const auto first = served.call("POST", "/api/activity", period);
        QCOMPARE(first->status, 201);
        QCOMPARE(first->body, "{\"stored\":true}"_ba);
        QCOMPARE(served.call("POST", "/api/activity", period)->status, 200);
        const auto totals = ActivityStore(served.database()).applicationTotals({ at("2026-01-31T10:00:00Z"), at("2026-01-31T11:00:00Z") }).value();
        QCOMPARE(totals.at(0).focusedSeconds, 60.0);
    }

    void onlyBearersOfTheKeyAreAnswered_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::newRow("the key") << "Authorization: Bearer " + Served::key << 200;
        QTest::newRow("scheme in small letters") << "authorization: bearer " + Served::key << 200;
        QTest::newRow("no header") << "X-Nothing: 1"_ba << 401;
        QTest::newRow("no key") << "Authorization: Bearer"_ba << 401;
        QTest::newRow("a wrong key") << "Authorization: Bearer 0123456789abcdef0123456789abcdeF"_ba << 401;
        QTest::newRow("the beginning of the key") << "Authorization: Bearer " + Served::key.chopped(1) << 401;
        QTest::newRow("more than the key") << "Authorization: Bearer " + Served::key + "0" << 401;
        QTest::newRow("another scheme") << "Authorization: Basic " + Served::key << 401;
        QTest::newRow("the key alone") << "Authorization: " + Served::key << 401;
        QTest::newRow("the form of the browser") << "Authorization: Basic " + (":" + Served::key).toBase64() << 401;
    }

    void onlyBearersOfTheKeyAreAnswered()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        Served served;
        for (const QByteArray& path : { "/api/focus-state"_ba, "/api/focus-policy"_ba }) {
            const auto reply = exchange(served.port(), "GET", path, { header });
            QCOMPARE(reply->status, status);
            if (status == 401)
                QCOMPARE(reply->body, "{\"error\":\"The API key is missing or wrong\"}"_ba);
        }
        if (status == 401) {
            for (const QByteArray& path : { "/api/focus-policy"_ba, "/api/codex/sessions/events"_ba, "/api/activity"_ba })
                QCOMPARE(exchange(served.port(), "POST", path, { header }, "{}")->status, 401);
        }
    }

    void otherMethodsAreRefused()
    {
        Served served;
        const auto reply = served.call("DELETE", "/api/focus-policy");
        QCOMPARE(reply->status, 405);
        QCOMPARE(reply->headers.value("allow"), "GET, POST"_ba);
        QCOMPARE(reply->body, "{\"error\":\"This address takes GET, POST\"}"_ba);
        QCOMPARE(served.call("POST", "/api/focus-state", "{}")->status, 405);
        QCOMPARE(served.call("GET", "/api/activity")->status, 405);
        QCOMPARE(served.call("GET", "/api/codex/sessions/events")->status, 405);
    }

    void unknownAddressesAreNotFound()
    {
        Served served;
        for (const QByteArray& path : { "/api"_ba, "/api/focus-state/"_ba, "/api/activity2"_ba, "//api/activity"_ba, "/API/activity"_ba }) {
            const auto reply = served.call("GET", path);
            QCOMPARE(reply->status, 404);
            QCOMPARE(reply->body, "{\"error\":\"There is nothing at this address\"}"_ba);
        }
    }

    void aQueryDoesNotMatter()
    {
        Served served;
        QCOMPARE(served.call("GET", "/api/focus-state?x=1")->status, 200);
    }

    void badBodiesAreRefusedWithTheReason_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("policy, no JSON") << "/api/focus-policy"_ba << "action=add_domain"_ba << "The body is not valid JSON"_ba;
        QTest::newRow("policy, empty") << "/api/focus-policy"_ba << ""_ba << "The body is not valid JSON"_ba;
        QTest::newRow("policy, array") << "/api/focus-policy"_ba << "[]"_ba << "The body must be a JSON object"_ba;
        QTest::newRow("policy, no action") << "/api/focus-policy"_ba << "{\"value\":\"a.example\"}"_ba << "action must be a text"_ba;
        QTest::newRow("policy, no value") << "/api/focus-policy"_ba << "{\"action\":\"add_domain\"}"_ba << "value must be a text"_ba;
        QTest::newRow("policy, unknown action") << "/api/focus-policy"_ba << "{\"action\":\"clear\",\"value\":\"a.example\"}"_ba
                                                << "action must be add_domain, remove_domain, add_application or remove_application"_ba;
        QTest::newRow("policy, no domain") << "/api/focus-policy"_ba << "{\"action\":\"add_domain\",\"value\":\"localhost\"}"_ba
                                           << "value must be a domain or a bundle identifier, with a dot in it"_ba;
        QTest::newRow("event") << "/api/codex/sessions/events"_ba << "{}"_ba << "eventId must be a text"_ba;
        QTest::newRow("activity") << "/api/activity"_ba << "{\"periodStart\":1}"_ba
                                  << "periodStart must be an ISO 8601 time in UTC, such as 2025-01-31T14:05:00Z"_ba;
    }

    void badBodiesAreRefusedWithTheReason()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reason);
        Served served;
        const auto reply = served.call("POST", path, body);
        QCOMPARE(reply->status, 400);
        QCOMPARE(reply->body, "{\"error\":\"" + reason + "\"}");
        QCOMPARE(PolicyStore(served.database()).revision().value(), 1);
    }

    void bodiesHaveALimit()
    {
        Served served;
        constexpr qsizetype mebi = qsizetype { 1024 } * 1024;
        const QByteArray tooLarge = "{\"error\":\"The body is too large: this address takes at most 1 MiB\"}"_ba;
        for (const QByteArray& path : { "/api/focus-policy"_ba, "/api/codex/sessions/events"_ba }) {
            QCOMPARE(served.call("POST", path, QByteArray(mebi, ' '))->status, 400);
            const auto reply = served.call("POST", path, QByteArray(mebi + 1, ' '));
            QCOMPARE(reply->status, 413);
            QCOMPARE(reply->body, tooLarge);
        }
        QCOMPARE(served.call("POST", "/api/activity", period + QByteArray(8 * mebi - period.size(), ' '))->status, 201);
        QCOMPARE(served.call("POST", "/api/activity", period + QByteArray(8 * mebi + 1 - period.size(), ' '))->status, 413);
    }

    void aLargeMergedPeriodIsTaken()
    {
        Served served;
        QByteArray tabs;
        for (int index = 0; index < 20'000; ++index)
            tabs += (tabs.isEmpty() ? "" : ",") + "{\"url\":\"https://a.example/"_ba + QByteArray::number(index)
                + "\",\"title\":\"t\",\"focusedSeconds\":3}";
        const QByteArray body
            = "{\"periodStart\":\"2026-01-31T10:00:00Z\",\"periodEnd\":\"2026-01-31T10:10:00Z\",\"totalIdleSeconds\":0,\"applications\":["
              "{\"bundleIdentifier\":\"com.google.Chrome\",\"name\":\"Chrome\",\"focusedSeconds\":600,\"tabs\":["
            + tabs + "]}]}";
        QVERIFY(body.size() > qsizetype { 1024 } * 1024);
        QCOMPARE(served.call("POST", "/api/activity", body)->status, 201);
        QCOMPARE(
            ActivityStore(served.database()).pageTotals({ at("2026-01-31T10:00:00Z"), at("2026-01-31T10:00:01Z") })->size(), std::size_t { 20'000 });
    }

    void aFullDiskIsToldAndTheServiceLives()
    {
        Served served;
        served.database().run("PRAGMA max_page_count = 1"); // no less than what is there
        const auto withPrompt = [](int index) {
            return "{\"eventId\":\"" + QByteArray::number(index)
                + "\",\"eventType\":\"Stop\",\"sessionId\":\"s\",\"occurredAt\":\"2026-01-31T08:05:09Z\",\"prompt\":\"" + QByteArray(4000, 'x')
                + "\"}";
        };
        HttpClient::Answer reply;
        int stored = 0;
        for (; stored < 1000; ++stored) {
            reply = served.call("POST", "/api/codex/sessions/events", withPrompt(stored));
            if (reply->status != 201)
                break;
        }
        QCOMPARE(reply->status, 500);
        QCOMPARE(reply->body, "{\"error\":\"There is no room left on the disk\"}"_ba);
        QCOMPARE(served.call("GET", "/api/focus-state")->status, 200);
        QCOMPARE(EventStore(served.database()).countSince(at("2026-01-01T00:00:00Z")).value(), stored);
        served.database().run("PRAGMA max_page_count = 100000");
        QCOMPARE(served.call("POST", "/api/codex/sessions/events", withPrompt(stored))->status, 201);
    }
};

QTEST_GUILESS_MAIN(TestApiRoutes)
#include "test_api_routes.moc"
