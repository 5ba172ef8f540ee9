/*
 * Trusts only the fixture authority while the object lives, then restores the saved trust.
 */
#include "support/ScopedTestCaTrust.h"

#include "platform/TlsModule.h"
#include "support/TestCertificates.h"

ScopedTestCaTrust::ScopedTestCaTrust()
    : m_previous(TlsModule::trustedForTesting())
{
    TlsModule::setTrustedForTesting(TestCertificates::fixture("ca.pem"));
}

ScopedTestCaTrust::~ScopedTestCaTrust()
{
    TlsModule::setTrustedForTesting(m_previous);
}
