# Tests of this family.
