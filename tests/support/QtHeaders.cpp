// The source of each test folder's object library that makes its precompiled header of
// QtHeaders.h; it compiles to nothing.
