// The token reader of world scripts. A script comes in a text form (first byte '#': words, quoted
// strings and numbers between separator bytes, '#' comments to the end of a line) and a binary form
// (every token one type byte and a big-endian payload). Every reader of world data takes its values
// through these calls and never needs to know which form it reads.
//
// The reader is always given the length of its data: it never reads at or past the end, and at the end
// every read yields the empty token, 0 or 0.0 without moving. A binary token whose payload is cut by the
// end is consumed to the end and yields the same.
#pragma once

class CFMode_World;
class CFEntityClass;
class CFActionListEntry;

/// The state of a world script's load.
enum EFParseStatus {
  EFPARSESTATUS_NOTPARSED = 0,      // no script read yet
  EFPARSESTATUS_PARSING = 1,        // the script is being read and fixed up
  EFPARSESTATUS_DUBIOUS = 2,        // read, with warnings
  EFPARSESTATUS_FAILED = 3,         // missing or unreadable
  EFPARSESTATUS_SUCCESS = 4,        // read without warnings
  EFPARSESTATUS_LOADINGPACKAGE = 5, // read; waiting for the world's packages
};

/// The type byte of a binary token.
enum EFEBToken {
  EFEBTOKEN_S8 = 0,
  EFEBTOKEN_U8 = 1,
  EFEBTOKEN_S16 = 2,
  EFEBTOKEN_U16 = 3,
  EFEBTOKEN_S32 = 4,
  EFEBTOKEN_U32 = 5,    // a hexadecimal word: flags, CRCs, colours
  EFEBTOKEN_FLOAT = 6,
  EFEBTOKEN_STRING = 7, // the characters and one zero byte
  EFEBTOKEN_NOOF = 8,
};

/// The token capacity used when a caller passes 0, and by fPeekToken.
#define FWORLDFILEPARSER_DEFAULT_TOKEN 32

class CFWorldFileParser {
 public:
  CFWorldFileParser();
  virtual ~CFWorldFileParser() {}

  /// Points the reader at size bytes of data (position at their start); the form and counters stay.
  void fSetData(const void* data, unsigned int size);
  /// Starts reading a whole world script: the data, its form (text when the first byte is '#'), line 1
  /// and no warnings.
  void fStartScript(const void* data, unsigned int size);
  /// 1 when the position has reached the end of the data (separators and comments are not skipped).
  int fAtEnd() const { return vwtPos >= vwtEnd; }

  /// Reads the next token of any type into token (capacity bufferSize bytes, 0 for the default) and
  /// moves past it; a longer token is cut to capacity - 1 characters and the rest dropped.
  void fGetNextToken(char* token, int bufferSize);
  /// The token lookAhead tokens ahead (0: the next one), read with the default capacity, without
  /// moving; a negative lookAhead leaves token as it was.
  void fPeekToken(char* token, int lookAhead);
  /// Consumes the next token as fGetNextToken would and stores nothing.
  void fSkipNextToken();
  /// 1 when a token follows, without moving: separators and comments are passed over. This tells the
  /// end of the data from an empty token (the quoted string "" or a binary STRING of no characters),
  /// which both read as "".
  int fTokenFollows();
  /// The next integer: text tokens by their decimal prefix; binary S8 to S32 tokens only (any other
  /// binary token gives 0 and stays unread).
  int fGetNextInt();
  /// The next hexadecimal word ("0x" and eight digits; a binary U32 token), bit-reversed by
  /// fBitSwap32 when isBitField is non-zero; a binary token of another type gives 0 and stays unread.
  unsigned int fGetNextHex8(int isBitField);
  /// The next float: text tokens by decimal conversion; binary FLOAT tokens only.
  float fGetNextFloat();

  /// Reads one entity-class record; the class (a reference or a private instance the caller releases)
  /// or null for "<noentclass>" or an unknown class.
  CFEntityClass* fGetNextEntityClass(int readValues);
  /// Ends an entity-class record whose values were read from valuesPos on: when the class took another
  /// number of tokens than tokenCount, a warning (parseWarnings) and the reader moved to the record's end.
  void fEndEntityClassRecord(CFEntityClass* entityClass, int tokenCount, const unsigned char* valuesPos, int valuesLine,
                             int valuesStart);
  /// Reads noofActions entries of an action list; the head of the new list or null.
  CFActionListEntry* fParseActionList(int noofActions);

  CFMode_World* parserWorldPtr;
  int vwtVersion;
  const unsigned char* vwtPos;
  int vwtLine;
  int binaryFile;
  EFParseStatus parseStatus;
  int parseWarnings;
  const unsigned char* vwtEnd;  // the first byte after the data
  int actionListDepth;          // action lists being read, the outermost included
  int tokensRead;               // tokens consumed since the script started (a record's end is checked by it)

 private:
  /// One token of either form into token (NULL: dropped), at most capacity - 1 characters.
  void fReadToken(char* token, int capacity);
  void fReadTextToken(char* token, int capacity);
  void fSkipSeparators();
  /// Separators and '#' comments up to where a text token begins (or the end).
  void fSkipToTextToken();
  /// The binary integer at the position (type byte S8 to S32); *ok 0 when the token is of another type.
  int fReadBinaryInt(int* ok);
  /// The payload of size bytes after the type byte, as a big-endian word; 0 and to the end when cut.
  unsigned int fReadBinaryWord(int size);
};

/// val with its bit order reversed: bit i becomes bit 31 - i.
unsigned int fBitSwap32(unsigned int val);
