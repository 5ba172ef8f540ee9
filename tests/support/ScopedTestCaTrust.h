#pragma once

#include <QSslConfiguration>

// For as long as it lives, Qt's default TLS configuration (what every new
// TLS socket of the program starts from) trusts the tests' certificate
// authority and nothing else; at its end the configuration is put back as
// it was. The check after each test fails a test that leaves it changed.
class ScopedTestCaTrust
{
public:
    ScopedTestCaTrust();
    ~ScopedTestCaTrust();
    ScopedTestCaTrust(const ScopedTestCaTrust &) = delete;
    ScopedTestCaTrust &operator=(const ScopedTestCaTrust &) = delete;

private:
    const QSslConfiguration m_previous;
};
