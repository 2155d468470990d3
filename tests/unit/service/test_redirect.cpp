#include "service/redirect.h"

#include <QTest>

using namespace orvanta;
using namespace Qt::StringLiterals;

namespace {

HttpRequest get(const QString& url = u"https://service.example/api/a"_s)
{
    return { .url = QUrl(url), .method = "GET", .headers = { { "Authorization", "Bearer key" } }, .body = std::nullopt };
}

HttpRequest request(const QByteArray& method)
{
    return { .url = QUrl(u"https://service.example/api/a"_s),
        .method = method,
        .headers = { { "authorization", "Bearer key" }, { "Content-Type", "application/json" } },
        .body = "{}" };
}

bool hasHeader(const HttpRequest& request, const QByteArray& name)
{
    return std::ranges::any_of(request.headers, [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

class TestRedirect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whatIsNoRedirectStandsAsTheAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QByteArray>>("location");
        const std::optional<QByteArray> elsewhere = "/elsewhere";
        for (const int status : { 200, 201, 300, 304, 305, 306, 309, 404, 500 })
            QTest::addRow("%d with a location", status) << status << elsewhere;
        for (const int status : { 301, 302, 303, 307, 308 }) {
            QTest::addRow("%d without a location", status) << status << std::optional<QByteArray>();
            QTest::addRow("%d with an empty location", status) << status << std::optional<QByteArray>("");
            QTest::addRow("%d with a location that is no URL", status) << status << std::optional<QByteArray>("https://[half");
        }
    }

    void whatIsNoRedirectStandsAsTheAnswer()
    {
        QFETCH(const int, status);
        QFETCH(const std::optional<QByteArray>, location);
        const auto next = redirected(get(), status, location);
        QVERIFY(next.has_value());
        QVERIFY(!next->has_value());
    }

    void aLocationIsTakenRelativeToTheRequest_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("url");
        QTest::newRow("absolute") << QByteArray("https://other.example:8/x?y=1") << u"https://other.example:8/x?y=1"_s;
        QTest::newRow("absolute path") << QByteArray("/b") << u"https://service.example/b"_s;
        QTest::newRow("relative path") << QByteArray("b") << u"https://service.example/api/b"_s;
        QTest::newRow("parent") << QByteArray("../b") << u"https://service.example/b"_s;
        QTest::newRow("other host") << QByteArray("//other.example/b") << u"https://other.example/b"_s;
        QTest::newRow("query") << QByteArray("?q=%20") << u"https://service.example/api/a?q=%20"_s;
        QTest::newRow("user information is left out") << QByteArray("https://user:pass@service.example/b") << u"https://service.example/b"_s;
    }

    void aLocationIsTakenRelativeToTheRequest()
    {
        QFETCH(const QByteArray, location);
        QFETCH(const QString, url);
        const auto next = redirected(get(), 302, location);
        QVERIFY(next.has_value() && next->has_value());
        QCOMPARE((*next)->url.toString(QUrl::FullyEncoded), url);
    }

    void theMethodFollowsTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        for (const int status : { 301, 302 }) {
            QTest::addRow("%d POST", status) << status << QByteArray("POST") << QByteArray("GET");
            QTest::addRow("%d PUT", status) << status << QByteArray("PUT") << QByteArray("PUT");
        }
        QTest::addRow("303 POST") << 303 << QByteArray("POST") << QByteArray("GET");
        QTest::addRow("303 PUT") << 303 << QByteArray("PUT") << QByteArray("GET");
        QTest::addRow("303 HEAD") << 303 << QByteArray("HEAD") << QByteArray("HEAD");
        for (const int status : { 307, 308 })
            QTest::addRow("%d POST", status) << status << QByteArray("POST") << QByteArray("POST");
    }

    void theMethodFollowsTheStatus()
    {
        QFETCH(const int, status);
        QFETCH(const QByteArray, before);
        QFETCH(const QByteArray, after);
        const auto next = redirected(request(before), status, "/b");
        QVERIFY(next.has_value() && next->has_value());
        QCOMPARE((*next)->method, after);
        const bool keepsBody = before == after;
        QCOMPARE((*next)->body, keepsBody ? std::optional<QByteArray>("{}") : std::nullopt);
        QCOMPARE(hasHeader(**next, "Content-Type"), keepsBody);
        QVERIFY(hasHeader(**next, "Authorization"));
    }

    void theKeyStaysWithTheOrigin_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("keepsKey");
        QTest::newRow("same origin") << QByteArray("/b") << true;
        QTest::newRow("default port written out") << QByteArray("https://service.example:443/b") << true;
        QTest::newRow("capitals") << QByteArray("HTTPS://SERVICE.example/b") << true;
        QTest::newRow("other port") << QByteArray("https://service.example:444/b") << false;
        QTest::newRow("other host") << QByteArray("https://other.example/b") << false;
        QTest::newRow("subdomain") << QByteArray("https://www.service.example/b") << false;
        QTest::newRow("host without a scheme") << QByteArray("//other.example/b") << false;
    }

    void theKeyStaysWithTheOrigin()
    {
        QFETCH(const QByteArray, location);
        QFETCH(const bool, keepsKey);
        const auto next = redirected(request("POST"), 307, location);
        QVERIFY(next.has_value() && next->has_value());
        QCOMPARE(hasHeader(**next, "Authorization"), keepsKey);
        QVERIFY(hasHeader(**next, "Content-Type"));
    }

    void aKeyLeftBehindDoesNotComeBackWithTheOrigin()
    {
        const auto away = redirected(request("POST"), 307, "https://other.example/b");
        QVERIFY(away.has_value() && away->has_value());
        const auto back = redirected(**away, 307, "https://service.example/api/a");
        QVERIFY(back.has_value() && back->has_value());
        QVERIFY(!hasHeader(**back, "Authorization"));
    }

    void anUnsafeStepIsAnError_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("https to http") << u"https://service.example/a"_s << QByteArray("http://service.example/a");
        QTest::newRow("https to http on loopback") << u"https://service.example/a"_s << QByteArray("http://127.0.0.1/a");
        QTest::newRow("http on loopback to http elsewhere") << u"http://127.0.0.1/a"_s << QByteArray("http://service.example/a");
        QTest::newRow("file") << u"https://service.example/a"_s << QByteArray("file:///etc/passwd");
        QTest::newRow("data") << u"https://service.example/a"_s << QByteArray("data:application/json,{}");
    }

    void anUnsafeStepIsAnError()
    {
        QFETCH(const QString, from);
        QFETCH(const QByteArray, location);
        QVERIFY(!redirected(get(from), 302, location).has_value());
    }

    void aStepToMoreSafetyIsTaken()
    {
        const auto next = redirected(get(u"http://127.0.0.1:8080/a"_s), 302, "https://service.example/a");
        QVERIFY(next.has_value() && next->has_value());
        QCOMPARE((*next)->url, QUrl(u"https://service.example/a"_s));
        QVERIFY(!hasHeader(**next, "Authorization"));
    }
};

QTEST_GUILESS_MAIN(TestRedirect)
#include "test_redirect.moc"
