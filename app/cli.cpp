// Placeholder: the command line comes next.
