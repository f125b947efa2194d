#include "pc/key_parser.h"

#include "pc/cp437.h"

namespace orvanel::pc {

std::optional<Key> KeyParser::Parse(TerminalInput input) const {
  if (input.function_key) {
    for (const FunctionKey& entry : function_keys_)
      if (entry.code == input.code) return entry.key;
    return std::nullopt;
  }
  const uint32_t code = input.code;
  if (code == 127) return CharKey(8);
  if (code == 10) return CharKey(13);
  if (code < 0x80) return CharKey(static_cast<uint8_t>(code));
  std::optional<uint8_t> byte = Cp437Byte(static_cast<char32_t>(code));
  if (byte && *byte >= 0x80) return CharKey(*byte);
  return std::nullopt;
}

}  // namespace orvanel::pc
