/* The floor for dockward-ports show all --json: a C program that reads the 400 port records of
 * cxdata.dat, one positioned read each, and the user-name record of each robber whose name
 * the record screen shows, and prints the same JSON lines with printf. What it knows of the
 * file is its own copy of the layout: the benchmark compares its lines with the program's.
 *
 *   bench_show_floor
 */

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

enum {
  kRecordBytes = 126,
  kPorts = 400,
  kFirstPortRecord = 1152,
  kNameWidth = 20,
  kUserNameWidth = 40,
  kLastNamedUser = 150,
};

/* The glyph of each byte of code page 437 as UTF-8, byte 0 as the NUL character JSON escapes;
 * the printable ASCII bytes stand for themselves. */
static const char* const kControlGlyphs[32] = {
    "\\u0000", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►",       "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};
static const char* const kHighGlyphs[129] = {
    "⌂", "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê",      "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö",      "Ü", "¢", "£", "¥", "₧", "ƒ", "á",
    "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬",      "½", "¼", "¡", "«", "»", "░", "▒",
    "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗",      "╝", "╜", "╛", "┐", "└", "┴", "┬",
    "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",      "═", "╬", "╧", "╨", "╤", "╥", "╙",
    "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌",      "▐", "▀", "α", "ß", "Γ", "π", "Σ",
    "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε",      "∩", "≡", "±", "≥", "≤", "⌠", "⌡",
    "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

/* The class of each total of negative signs: fuel ore 1, organics 2, equipment 4. */
static const int kClassOfSigns[8] = {7, 6, 5, 1, 4, 2, 3, 8};

static int Int16At(const unsigned char* record, int offset) {
  return (int16_t)(uint16_t)(record[offset] | record[offset + 1] << 8);
}

/* The 16-bit magnitude: -32768 has none and stays as it is. */
static int Magnitude(int value) {
  return value < 0 && value != -32768 ? -value : value;
}

/* A text field as a JSON string: cut to its length byte, each byte as its glyph. */
static void PrintText(const unsigned char* field, int width) {
  const int length = field[0] > width ? width : field[0];
  putchar('"');
  for (int i = 1; i <= length; ++i) {
    const unsigned char byte = field[i];
    if (byte == '"' || byte == '\\') {
      putchar('\\');
      putchar(byte);
    } else if (byte < 32) {
      fputs(kControlGlyphs[byte], stdout);
    } else if (byte < 127) {
      putchar(byte);
    } else {
      fputs(kHighGlyphs[byte - 127], stdout);
    }
  }
  putchar('"');
}

static void ReadAt(int file, unsigned char* into, size_t size, off_t offset) {
  const ssize_t count = pread(file, into, size, offset);
  if (count < 0) {
    perror("cxdata.dat");
    _exit(1);
  }
  for (ssize_t i = count; i < (ssize_t)size; ++i) {
    into[i] = 0;
  }
}

int main(void) {
  const int file = open("cxdata.dat", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    perror("cxdata.dat");
    return 1;
  }
  unsigned char record[kRecordBytes];
  unsigned char user[1 + kUserNameWidth];
  for (int port = 1; port <= kPorts; ++port) {
    ReadAt(file, record, sizeof record, (off_t)(kFirstPortRecord + port - 1) * kRecordBytes);
    const int price_change[3] = {Int16At(record, 100), Int16At(record, 102), Int16At(record, 104)};
    const int signs =
        (price_change[0] < 0) | (price_change[1] < 0) << 1 | (price_change[2] < 0) << 2;
    const int port_class = port <= 3 ? 0 : port == 4 ? 9 : kClassOfSigns[signs];
    const int robber = Int16At(record, 117);
    printf("{\"port\":%d,\"name\":", port);
    PrintText(record, kNameWidth);
    printf(",\"class\":%d,\"last_ship\":", port_class);
    PrintText(record + 42, kNameWidth);
    printf(",\"last_robber\":%d,\"last_robber_name\":", robber);
    if (robber >= 1 && robber <= kLastNamedUser) {
      ReadAt(file, user, sizeof user, (off_t)robber * kRecordBytes);
      PrintText(user, kUserNameWidth);
    } else {
      fputs("null", stdout);
    }
    printf(",\"fuel_ore_on_hand\":%d,\"organics_on_hand\":%d,\"equipment_on_hand\":%d"
           ",\"fuel_ore_production\":%d,\"organics_production\":%d,\"equipment_production\":%d"
           ",\"fuel_ore_price_change\":%d,\"organics_price_change\":%d"
           ",\"equipment_price_change\":%d}\n",
           Int16At(record, 88), Int16At(record, 90), Int16At(record, 92), Int16At(record, 94),
           Int16At(record, 96), Int16At(record, 98), Magnitude(price_change[0]),
           Magnitude(price_change[1]), Magnitude(price_change[2]));
  }
  close(file);
  return 0;
}
