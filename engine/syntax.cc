#include "syntax.h"

namespace tarvek {

Pat::Pat(const Pat& other) = default;
Pat::Pat(Pat&& other) noexcept = default;
Pat& Pat::operator=(const Pat& other) = default;
Pat& Pat::operator=(Pat&& other) noexcept = default;
Pat::~Pat() = default;

}  // namespace tarvek
