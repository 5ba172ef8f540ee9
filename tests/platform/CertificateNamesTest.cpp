/*
 * Tests the check of a host against a certificate's common names and alternative names. Each row
 * of the first table builds a CertificateNames from the two lists, asks accepts() about a host and
 * also checks that refusalFor() gives an empty reason exactly when the host is accepted, so the
 * two methods cannot disagree. The second table pins the wording of the reason for three kinds of
 * refusal. The alternatives() helper turns a braced list of (type, value) pairs into the
 * AlternativeNames the constructor takes.
 */
#include "platform/CertificateNames.h"

#include <gtest/gtest.h>

// A host is checked against a certificate's names as browsers check it: the
// alternative names alone when there are any, an address only by an address
// entry, the common name only when there is nothing else, and a '*' as Qt
// allowed it before.

namespace {

using Names = CertificateNames::AlternativeNames;
// Short aliases for the entry types, so each table row fits on a line or two.
constexpr auto dns = QSsl::AlternativeNameEntryType::DnsEntry;
constexpr auto ip = QSsl::AlternativeNameEntryType::IpAddressEntry;
constexpr auto email = QSsl::AlternativeNameEntryType::EmailEntry;

// Inserts the pairs in the order given, reading each value as UTF-8 so that international names
// such as "bücher.test" reach the check as Unicode rather than as bytes. An empty list gives empty
// alternative names, which the "no alternative names" rows rely on to reach the common-name rule.
Names alternatives(std::initializer_list<std::pair<QSsl::AlternativeNameEntryType, const char *>> entries)
{
    Names names;
    for (const auto &[type, value] : entries)
        names.insert(type, QString::fromUtf8(value));
    return names;
}

} // namespace

// Worked row: "common name beside an address entry" has the common name secure.test and one IP
// entry 127.0.0.1. The host secure.test is refused, because any alternative name at all, even one
// of another type, means the common name is no longer consulted.
TEST(CertificateNames, HostsAreMatchedAsBrowsersMatchThem)
{
    // Rows carry a name only for SCOPED_TRACE, so a failing row can be found without counting
    // entries.
    const struct {
        const char *name;
        QStringList commonNames;
        Names alternativeNames;
        const char *host;
        bool accepted;
    } cases[] = {
        // IPv4
        {"address entry", {}, alternatives({{ip, "127.0.0.1"}}), "127.0.0.1", true},
        {"another address entry", {}, alternatives({{ip, "127.0.0.2"}}), "127.0.0.1", false},
        {"address as the common name beside a name", {"127.0.0.1"}, alternatives({{dns, "localhost"}}), "127.0.0.1",
         false},
        {"address as the only common name", {"127.0.0.1"}, {}, "127.0.0.1", false},
        {"address written as a name", {"127.0.0.1"}, alternatives({{dns, "127.0.0.1"}}), "127.0.0.1", false},
        {"address among names", {}, alternatives({{dns, "secure.test"}, {ip, "192.0.2.7"}, {ip, "127.0.0.1"}}),
         "127.0.0.1", true},
        {"an address is no wildcard's", {}, alternatives({{dns, "*.0.0.1"}}), "127.0.0.1", false},
        // IPv6, as a URL holds it and in brackets; written out or shortened
        {"IPv6 entry", {}, alternatives({{ip, "::1"}}), "::1", true},
        {"IPv6 in brackets", {}, alternatives({{ip, "::1"}}), "[::1]", true},
        {"IPv6 written out", {}, alternatives({{ip, "0:0:0:0:0:0:0:1"}}), "[::1]", true},
        {"IPv6 in capitals", {}, alternatives({{ip, "2001:db8::a"}}), "2001:DB8::A", true},
        {"another IPv6 entry", {}, alternatives({{ip, "::2"}}), "[::1]", false},
        {"IPv6 as the common name", {"::1"}, {}, "::1", false},
        {"IPv4 mapped into IPv6", {}, alternatives({{ip, "127.0.0.1"}}), "::ffff:127.0.0.1", false},
        // Names: the alternative names outrank the common name
        {"name entry", {}, alternatives({{dns, "secure.test"}}), "secure.test", true},
        {"name entry, common name of another", {"other.test"}, alternatives({{dns, "secure.test"}}), "secure.test",
         true},
        {"common name beside another name entry", {"secure.test"}, alternatives({{dns, "other.test"}}),
         "secure.test", false},
        {"common name beside an address entry", {"secure.test"}, alternatives({{ip, "127.0.0.1"}}), "secure.test",
         false},
        {"common name beside a mail address", {"secure.test"}, alternatives({{email, "a@secure.test"}}),
         "secure.test", false},
        {"common name, no alternative names", {"secure.test"}, {}, "secure.test", true},
        {"another common name, no alternative names", {"other.test"}, {}, "secure.test", false},
        {"second common name", {"other.test", "secure.test"}, {}, "secure.test", true},
        {"no names at all", {}, {}, "secure.test", false},
        {"a sub-domain is another name", {}, alternatives({{dns, "secure.test"}}), "www.secure.test", false},
        {"a parent is another name", {}, alternatives({{dns, "www.secure.test"}}), "secure.test", false},
        // Case and the dot of a fully qualified name
        {"name in capitals", {}, alternatives({{dns, "Secure.TEST"}}), "secure.test", true},
        {"host in capitals", {}, alternatives({{dns, "secure.test"}}), "SECURE.Test", true},
        {"host with the trailing dot", {}, alternatives({{dns, "secure.test"}}), "secure.test.", true},
        {"entry with the trailing dot", {}, alternatives({{dns, "secure.test."}}), "secure.test", true},
        {"two trailing dots", {}, alternatives({{dns, "secure.test"}}), "secure.test..", false},
        // International names, as the URL writes them or in ACE form
        {"international host, ACE entry", {}, alternatives({{dns, "xn--bcher-kva.test"}}), "bücher.test", true},
        {"ACE host, ACE entry", {}, alternatives({{dns, "xn--bcher-kva.test"}}), "xn--bcher-kva.test", true},
        {"ACE host, international entry", {}, alternatives({{dns, "bücher.test"}}), "xn--bcher-kva.test", true},
        {"international host in capitals", {}, alternatives({{dns, "xn--bcher-kva.test"}}), "BÜCHER.test", true},
        {"similar international name", {}, alternatives({{dns, "xn--bcher-kva.test"}}), "bucher.test", false},
        // Wildcards
        {"wildcard", {}, alternatives({{dns, "*.secure.test"}}), "www.secure.test", true},
        {"wildcard in capitals", {}, alternatives({{dns, "*.Secure.Test"}}), "www.secure.test", true},
        {"wildcard, two labels down", {}, alternatives({{dns, "*.secure.test"}}), "a.b.secure.test", false},
        {"wildcard, the parent itself", {}, alternatives({{dns, "*.secure.test"}}), "secure.test", false},
        {"wildcard over a top-level domain", {}, alternatives({{dns, "*.test"}}), "secure.test", false},
        {"wildcard over a top-level domain, dotted", {}, alternatives({{dns, "*.test."}}), "secure.test", false},
        {"wildcard ending a label", {}, alternatives({{dns, "w*.secure.test"}}), "www.secure.test", true},
        {"wildcard ending a label, another start", {}, alternatives({{dns, "w*.secure.test"}}), "ftp.secure.test",
         false},
        {"wildcard inside a label", {}, alternatives({{dns, "w*w.secure.test"}}), "www.secure.test", false},
        {"wildcard not leftmost", {}, alternatives({{dns, "www.*.test"}}), "www.secure.test", false},
        {"two wildcards", {}, alternatives({{dns, "*.*.test"}}), "www.secure.test", false},
        {"wildcard in an ACE label", {}, alternatives({{dns, "xn--*.secure.test"}}), "xn--bcher-kva.secure.test",
         false},
        {"wildcard over an ACE label", {}, alternatives({{dns, "*.secure.test"}}), "bücher.secure.test", true},
        {"wildcard over an international parent", {}, alternatives({{dns, "*.bücher.test"}}),
         "www.xn--bcher-kva.test", true},
        {"wildcard common name, no alternative names", {"*.secure.test"}, {}, "www.secure.test", true},
        {"wildcard common name beside a name entry", {"*.secure.test"}, alternatives({{dns, "other.test"}}),
         "www.secure.test", false},
    };
    // The IPv6 rows show that brackets are stripped, that the written-out and shortened forms
    // compare equal and that case is ignored. An IPv4-mapped IPv6 host still does not match a
    // plain IPv4 entry.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists go into one object, so the rule for when the common name counts lives inside
        // CertificateNames and not in this test.
        const CertificateNames names(c.commonNames, c.alternativeNames);
        const QString host = QString::fromUtf8(c.host);
        EXPECT_EQ(names.accepts(host), c.accepted);
        // An accepted host must get an empty reason and a refused one a non-empty reason; the
        // reason is printed so a mismatch shows what was produced.
        EXPECT_EQ(names.refusalFor(host).isEmpty(), c.accepted) << names.refusalFor(host).toStdString();
    }
}

// The reason names the host and what it was looked for among.
TEST(CertificateNames, RefusalSaysWhatWasLookedFor)
{
    // The reason's wording depends on the host's kind (IP address or host name) and on what was
    // searched: the alternative names, or the common name when there are none.
    const struct {
        const char *name;
        QStringList commonNames;
        Names alternativeNames;
        const char *host;
        const char *reason;
    } cases[] = {
        {"address", {"127.0.0.1"}, alternatives({{dns, "127.0.0.1"}}), "127.0.0.1",
         "The IP address 127.0.0.1 is not among the certificate's alternative names"},
        {"name", {"secure.test"}, alternatives({{dns, "other.test"}}), "secure.test",
         "The host name secure.test is not among the certificate's alternative names"},
        {"name, common name only", {"other.test"}, {}, "secure.test",
         "The host name secure.test is not the certificate's common name"},
    };
    // The whole text is compared, so any change of wording in refusalFor() shows up here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CertificateNames(c.commonNames, c.alternativeNames).refusalFor(QString::fromUtf8(c.host)),
                  QString::fromUtf8(c.reason));
    }
}
