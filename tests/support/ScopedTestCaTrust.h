#pragma once

#include <QByteArray>

#include <optional>

// For as long as it lives, the program's TLS client (every new https
// connection) trusts the tests' certificate authority and nothing else; at
// its end it trusts what it trusted before. The check after each test fails
// a test that leaves it changed.
class ScopedTestCaTrust
{
public:
    ScopedTestCaTrust();
    ~ScopedTestCaTrust();
    ScopedTestCaTrust(const ScopedTestCaTrust &) = delete;
    ScopedTestCaTrust &operator=(const ScopedTestCaTrust &) = delete;

private:
    const std::optional<QByteArray> m_previous;
};
