// The host of the tests' precompiled header: a program so that it compiles as the tests do.
int main()
{
    return 0;
}
