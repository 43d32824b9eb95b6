#pragma once
// Which final status codes count as success.
namespace platform {

enum class ValidationType {
    none,          // every response that arrives is a success
    successCodes,  // 200 to 299 only; anything else fails with the response
};

}  // namespace platform
