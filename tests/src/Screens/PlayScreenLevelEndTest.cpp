// The play screen's level end and level changes: the rules object's verdicts,
// the restart after a loss, the result handed to the result popup, the
// restart buttons and the answers of the bonus-failure question.

#include "PlayScreenFixture.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;
using namespace PlayScreenTesting;

namespace
{

} // namespace
