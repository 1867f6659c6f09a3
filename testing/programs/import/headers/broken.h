/* Not C: the extractor cannot read it. */
int broken(;
