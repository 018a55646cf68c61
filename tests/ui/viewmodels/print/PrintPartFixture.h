#pragma once

// Every part's fixture, for a test that takes several parts over one label.
#include "ui/viewmodels/print/PreviewPartFixture.h"
#include "ui/viewmodels/print/RecordsPartFixture.h"
#include "ui/viewmodels/print/SendPartFixture.h"
#include "ui/viewmodels/print/SettingsPartFixture.h"
