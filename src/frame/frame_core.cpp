// Plain rules of the application frame live beside this file (result store, grade bands, clock).
