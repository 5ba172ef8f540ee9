#include "support/ScopedTestCaTrust.h"

#include "support/TestCertificates.h"

ScopedTestCaTrust::ScopedTestCaTrust()
    : m_previous(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration trusting = m_previous;
    // Setting the list also stops the system's store from being read on demand.
    trusting.setCaCertificates({TestCertificates::authority()});
    QSslConfiguration::setDefaultConfiguration(trusting);
}

ScopedTestCaTrust::~ScopedTestCaTrust()
{
    QSslConfiguration::setDefaultConfiguration(m_previous);
}
