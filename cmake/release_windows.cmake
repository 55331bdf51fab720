# The Windows release (`make release-windows`): filled in below.
