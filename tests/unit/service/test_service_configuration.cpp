#include "service/service_configuration.h"

#include <QTest>

using namespace orvanta;
using namespace Qt::StringLiterals;

class TestServiceConfiguration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAnOverrideTheBuiltInOriginServes()
    {
        const auto service = ServiceConfiguration::make(u"https://orvanta.example"_s, std::nullopt);
        QVERIFY(service.has_value());
        QCOMPARE(service->origin, QUrl(u"https://orvanta.example"_s));
        QCOMPARE(service->activityEndpoint, QUrl(u"https://orvanta.example/api/activity"_s));
        QCOMPARE(service->blockedPage, QUrl(u"https://orvanta.example/focus/blocked"_s));
    }

    void theBuiltInOriginMustBeHttps()
    {
        const auto service = ServiceConfiguration::make(u"http://127.0.0.1:8080"_s, std::nullopt);
        QVERIFY(!service.has_value());
        QCOMPARE(service.error(), u"the built-in service origin must begin with https://"_s);
    }

    void anOverrideIsTakenIfItIsHttpsOrOnLoopback_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("origin");
        QTest::newRow("https") << u"https://service.example"_s << u"https://service.example"_s;
        QTest::newRow("https with a port") << u"https://service.example:8443"_s << u"https://service.example:8443"_s;
        QTest::newRow("https on an address") << u"https://192.0.2.7"_s << u"https://192.0.2.7"_s;
        QTest::newRow("https on loopback") << u"https://localhost:1"_s << u"https://localhost:1"_s;
        QTest::newRow("trailing slash") << u"https://service.example/"_s << u"https://service.example"_s;
        QTest::newRow("capitals") << u"HTTPS://Service.Example"_s << u"https://service.example"_s;
        QTest::newRow("IPv4 loopback") << u"http://127.0.0.1:8080/"_s << u"http://127.0.0.1:8080"_s;
        QTest::newRow("other IPv4 loopback") << u"http://127.3.2.1"_s << u"http://127.3.2.1"_s;
        QTest::newRow("IPv6 loopback") << u"http://[::1]:8080"_s << u"http://[::1]:8080"_s;
        QTest::newRow("localhost") << u"http://localhost:65535"_s << u"http://localhost:65535"_s;
        QTest::newRow("localhost in capitals") << u"http://LocalHost"_s << u"http://localhost"_s;
    }

    void anOverrideIsTakenIfItIsHttpsOrOnLoopback()
    {
        QFETCH(const QString, override);
        QFETCH(const QString, origin);
        const auto service = ServiceConfiguration::make(u"https://built-in.example"_s, override);
        QVERIFY2(service.has_value(), qPrintable(service ? QString() : service.error()));
        QCOMPARE(service->origin.toString(), origin);
        QCOMPARE(service->activityEndpoint.toString(), origin + u"/api/activity"_s);
        QCOMPARE(service->blockedPage.toString(), origin + u"/focus/blocked"_s);
    }

    void anyOtherOverrideIsRefusedInOneClearLine_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("line");
        const QString notAUrl = u"is not a URL; an origin such as https://host is needed"_s;
        QTest::newRow("empty") << QString() << u"is empty"_s;
        QTest::newRow("no scheme") << u"service.example"_s << notAUrl;
        QTest::newRow("path alone") << u"/api"_s << notAUrl;
        QTest::newRow("white space") << u" https://service.example"_s << notAUrl;
        QTest::newRow("line break") << u"https://service.example\n"_s << notAUrl;
        QTest::newRow("space in the host") << u"https://service example"_s << notAUrl;
        QTest::newRow("port beyond the range") << u"https://service.example:65536"_s << notAUrl;
        QTest::newRow("port 0") << u"https://service.example:0"_s << u"must not name port 0"_s;
        QTest::newRow("ftp") << u"ftp://service.example"_s << u"must begin with https://, not with ftp:"_s;
        QTest::newRow("file") << u"file:///tmp/service"_s << u"must begin with https://, not with file:"_s;
        QTest::newRow("host and port taken for a scheme") << u"service.example:8080"_s << u"must begin with https://, not with service.example:"_s;
        QTest::newRow("no host") << u"https:///api"_s << u"names no host"_s;
        QTest::newRow("http elsewhere") << u"http://service.example"_s
                                        << u"must begin with https://; http:// is taken only on a loopback address, and service.example is none"_s;
        QTest::newRow("http on every address") << u"http://0.0.0.0:80"_s
                                               << u"must begin with https://; http:// is taken only on a loopback address, and 0.0.0.0 is none"_s;
        QTest::newRow("http on a name that only looks like loopback")
            << u"http://127.0.0.1.example"_s
            << u"must begin with https://; http:// is taken only on a loopback address, and 127.0.0.1.example is none"_s;
        QTest::newRow("user") << u"https://user@service.example"_s << u"must not hold a user name or a password"_s;
        QTest::newRow("password") << u"https://user:secret@service.example"_s << u"must not hold a user name or a password"_s;
        QTest::newRow("empty user") << u"https://@service.example"_s << u"must not hold a user name or a password"_s;
        QTest::newRow("loopback as the user") << u"http://127.0.0.1@service.example"_s << u"must not hold a user name or a password"_s;
        QTest::newRow("query") << u"https://service.example/?a=b"_s << u"must not hold a query"_s;
        QTest::newRow("empty query") << u"https://service.example?"_s << u"must not hold a query"_s;
        QTest::newRow("fragment") << u"https://service.example/#top"_s << u"must not hold a fragment"_s;
        QTest::newRow("path") << u"https://service.example/orvanta"_s << u"must be an origin alone, without the path /orvanta"_s;
        QTest::newRow("two slashes") << u"https://service.example//"_s << u"must be an origin alone, without the path //"_s;
    }

    void anyOtherOverrideIsRefusedInOneClearLine()
    {
        QFETCH(const QString, override);
        QFETCH(const QString, line);
        const auto service = ServiceConfiguration::make(u"https://built-in.example"_s, override);
        QVERIFY(!service.has_value());
        QCOMPARE(service.error(), u"ORVANTA_SERVICE_ORIGIN "_s + line);
    }
};

QTEST_GUILESS_MAIN(TestServiceConfiguration)
#include "test_service_configuration.moc"
