#include "support/ScopedTestCaTrust.h"

#include "platform/TlsContext.h"
#include "support/TestCertificates.h"

ScopedTestCaTrust::ScopedTestCaTrust()
{
    TlsContext::setTrustedForTesting(TestCertificates::fixture("ca.pem"));
}

ScopedTestCaTrust::~ScopedTestCaTrust()
{
    TlsContext::setTrustedForTesting(std::nullopt);
}
