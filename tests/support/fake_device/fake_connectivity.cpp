/*
 * Starting does nothing but emit started, so a test can see that start was called.
 */
#include "support/fake_device/fake_connectivity.h"

void FakeConnectivity::start()
{
    emit started();
}
