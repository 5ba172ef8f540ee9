#include "support/ScopedTestCaTrust.h"

#include "platform/TlsModule.h"
#include "support/TestCertificates.h"

ScopedTestCaTrust::ScopedTestCaTrust()
{
    TlsModule::setTrustedForTesting(TestCertificates::fixture("ca.pem"));
}

ScopedTestCaTrust::~ScopedTestCaTrust()
{
    TlsModule::setTrustedForTesting(std::nullopt);
}
