#include "ledger/entry/journal/journal_fixture.h"
