// Carrier of the tests' precompiled headers.
